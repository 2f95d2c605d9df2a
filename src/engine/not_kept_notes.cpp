/*
 * Turns the kinds of metadata a destination does not keep into log notes, each kind at most once
 * per operation. The flags already said live in the transfer state. A kind's note is logged only
 * when its incoming flag is set and the remembered flag is still clear.
 */
#include "engine/not_kept_notes.h"

#include <string>
#include <string_view>

#include "engine/log_event.h"
#include "platform/cp1251.h"

namespace copier {

namespace {

void SayOnce(EngineState& state, WindowOperations& ops, bool not_kept, bool& said, std::string_view what) {
  // The remembered flag is set before logging, so every later file reporting the same kind returns
  // here.
  if (!not_kept || said) return;
  said = true;
  LogNote(state, ops, std::string("Конечная файловая система не хранит: "_cpv) + std::string(what));
}

}  // namespace

void SayNotKept(EngineState& state, WindowOperations& ops, const NotKept& not_kept) {
  // This is a reference, so what SayOnce marks persists in the engine state from one call to the
  // next.
  NotKept& said = state.Transfer.SaidNotKept;
  SayOnce(state, ops, not_kept.owners, said.owners, "владельцев файлов"_cpv);
  SayOnce(state, ops, not_kept.modes, said.modes, "права доступа к файлам"_cpv);
  SayOnce(state, ops, not_kept.times, said.times, "время изменения файлов"_cpv);
  SayOnce(state, ops, not_kept.special_files, said.special_files,
          "символьные ссылки и особые файлы (каналы, сокеты, устройства)"_cpv);
  SayOnce(state, ops, not_kept.link_metadata, said.link_metadata, "время и владельцев символьных ссылок"_cpv);
  SayOnce(state, ops, not_kept.extended_attributes, said.extended_attributes, "расширенные атрибуты"_cpv);
}

}  // namespace copier
