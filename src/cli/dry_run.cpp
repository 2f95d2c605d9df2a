/*
 * Builds the text a dry run prints: each of the review's three lists under a heading with its file
 * count and size, then the total a real run would handle. The items come from `lists`, while the
 * counts and sizes come from `job_list` through TotalsOfLists, indexed by ReviewList.
 */
#include "cli/dry_run.h"

#include "cli/shown_path.h"
#include "common/formatting.h"
#include "engine/progress.h"
#include "platform/cp1251.h"

namespace copier::cli {

namespace {

void AppendList(std::string& text, const std::string& title, const LineList& items, const ListTotal& total) {
  text += "\n" + title + " (" + FilesAndSize(total) + "):\n";
  for (const std::string& item : items)
    text += "   " + ShownPaths(item) + "\n";
}

}  // namespace

std::string FilesAndSize(const ListTotal& total) {
  return Utf8FromCp1251(CountWithNoun(total.Files, "файл"_cpv, "файла"_cpv, "файлов"_cpv) + ", " +
                        SizeAndUnit(total.Bytes));
}

std::string DryRunText(const LineList& job_list, const ReviewLists& lists, bool execute_main_list) {
  const std::array<ListTotal, 3> totals = TotalsOfLists(job_list);
  const ListTotal& priority = totals[static_cast<std::size_t>(ReviewList::Priority)];
  const ListTotal& main = totals[static_cast<std::size_t>(ReviewList::Main)];
  std::string text;
  AppendList(text, "Файлы в первую очередь", lists.Priority, priority);
  AppendList(text,
             execute_main_list ? "Основной список" : "Основной список (не выполняется, см. --main-list)",
             lists.Main, main);
  AppendList(text, "Не обрабатываются", lists.Forbidden,
             totals[static_cast<std::size_t>(ReviewList::Forbidden)]);
  // The main list adds to the total only when it runs, and forbidden files never do: 3 priority
  // files of 10 bytes and 5 main files of 20 bytes give 8 files, 30 bytes, or 3 files, 10 bytes
  // without the main list.
  const ListTotal handled{priority.Files + (execute_main_list ? main.Files : 0),
                          priority.Bytes + (execute_main_list ? main.Bytes : 0)};
  text += "\nБудет обработано: " + FilesAndSize(handled) + ".\nПробный запуск: ничего не изменено.\n";
  return text;
}

}  // namespace copier::cli
