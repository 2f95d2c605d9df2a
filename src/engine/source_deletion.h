// The deletion of a file's source, in a delete and at the end of a move. A move that copied a file deletes
// its source only once the copy is on the disk. Rather than one sync a file, which made a move of many
// small files several times slower than `cp` and `rm`, the file systems that hold the targets are synced
// once for the files done in a tick, and then their sources go, in the order the files were done. A
// program killed in between leaves a source beside its copy, which loses nothing.
#pragma once

#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "platform/cp1251.h"
#include "engine/window_ops.h"

namespace copier {

// Before the reason why a copy could not be made durable, which keeps its source.
inline constexpr std::string_view kNotDurableReason = "копия не записана на диск: "_cpv;

// Deletes the file at `path`, in the block whose source folder is `folder`: a regular file, or a link,
// FIFO or device node itself, as a look at it just before tells. False, and logged under the files not
// deleted, when it stays.
bool DeleteSourceFile(EngineState& state, WindowOperations& ops, const std::string& path,
                      const std::string& folder);

// Keeps the current file's source beside its copy, which is done but lacks what only the source still
// holds: logged under the files not deleted, and its line marked failed at the finish, as its move is not
// complete.
void KeepSourceOfCopy(EngineState& state, WindowOperations& ops, std::string_view reason);

// Keeps the current file's source for deletion once its copy, `target` below the current destination
// folder, is on the disk. The source is the file the transfer state's metadata describes.
void DeleteSourceWhenDurable(EngineState& state, WindowOperations& ops, std::string target);

// Syncs every file system that holds a copy that waits and deletes their sources. A source stays, logged
// under the files not deleted with the reason, when its copy cannot be made durable or its name no longer
// holds the file that was copied. Run at the end of every tick of the transfer, which is also the end of
// every pass and the tick a cancel stops.
void DeleteSourcesOfDurableCopies(EngineState& state, WindowOperations& ops);

// The same at the finish, which then marks failed the lines of the files whose sources stayed: the move
// of such a file is not complete, and the results file, run again, completes it.
void DeleteLastSourcesOfDurableCopies(EngineState& state, WindowOperations& ops);

}  // namespace copier
