// The deletion of a file's source, in a delete and at the end of a move. A move that copied a file deletes
// its source only once the copy is on the disk. Rather than one sync a file, which made a move of many
// small files several times slower than `cp` and `rm`, the target file systems are synced once for the
// files done in a tick, and then their sources go, in the order the files were done. A program killed in
// between leaves a source beside its copy, which loses nothing.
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

// Keeps the current file's source for deletion once its copy, `target` below the current destination
// folder, is on the disk.
void DeleteSourceWhenDurable(EngineState& state, std::string target);

// Syncs the file systems of the copies that wait and deletes their sources. A copy that cannot be made
// durable keeps its source, logged under the files not deleted with the reason. Run at the end of every
// tick of the transfer, which is also the end of every pass and the tick a cancel stops, and at the
// finish.
void DeleteSourcesOfDurableCopies(EngineState& state, WindowOperations& ops);

}  // namespace copier
