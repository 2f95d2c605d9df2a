// The transfer of one file of the job list: copied, moved or deleted in chunks of the run's chunk size for
// as long as the tick's time slice lasts, with unreadable parts bridged by zero bytes when the user allows
// it, the outcome marked in the file line and logged, and a cancel noticed after every chunk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "engine/window_ops.h"
#include "platform/cp1251.h"

namespace copier {

enum class TransferMode {
  Start = 0,      // start the file line at CurrentLineIndex
  Continue = 1,   // go on with the open file
  CloseOnly = 2,  // only close what is still open, at the finish
};

enum class TransferResult {
  LineDone = 0,     // go on with the next line in this tick
  SliceUsedUp = 1,  // the file is still open: end the tick, continue it in the next
  // The line failed, or was deleted in delete mode, after the slice was used up: advance and end the tick.
  LineDoneSliceUsedUp = 2,
};

TransferResult TransferStep(EngineState& state, WindowOperations& ops, const TickContext& context,
                            TransferMode mode);

// Removes the file being written, when one is, as the answer "Да" to a cancel's question does; it never had
// its name, so nothing under the name changes. Also for a program that must stop before the file is done.
void DeleteUnfinishedTarget(EngineState& state, WindowOperations& ops);
// Puts the partly written file under its name, as the answer "Нет" to a cancel's question does, but never
// in place of a file that has the name; logged when it cannot be put there, and then removed.
void KeepUnfinishedTarget(EngineState& state, WindowOperations& ops);

// Whether more than the update interval, in milliseconds, has passed since the tick's start on the
// engine's slice clock.
bool SliceUsedUp(const EngineState& state, const TickContext& context, std::int64_t update_interval);

// The part of `path` below `folder`, when the path lies there: it starts with the folder and a separator,
// and no component of the rest climbs out with "..". Nothing otherwise, and for an empty folder, which
// names no folder at all.
std::optional<std::string> PathBelowFolder(std::string_view path, std::string_view folder);
// The reason given for a path that PathBelowFolder refuses.
inline constexpr std::string_view kOutsideFolderReason = "путь ведёт за пределы своей папки"_cpv;
// The reason given for a file line whose name holds a folder by now: refused for what it is, such an
// entry leaves no reason of the system's.
inline constexpr std::string_view kSourceNowFolderReason = "на месте файла теперь папка"_cpv;

// Whether a chunk size can serve as the transfer buffer: at least one byte, and not so large that it
// cannot be allocated.
bool IsUsableChunkSize(std::int64_t chunk_size);

}  // namespace copier
