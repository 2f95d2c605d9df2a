// The two starts of an operation, between timer ticks: from the execute button, and from a job file the
// user has just chosen. Both leave the driver at stage 1 (or 3) with the operation running.
#pragma once

#include <string_view>

#include "engine/engine_state.h"
#include "engine/window_ops.h"

namespace copier {

// Checks the options; on the first problem shows its message and changes nothing. False when refused.
bool StartOperation(EngineState& state, WindowOperations& ops);

// Starts an operation on the lines of a job file: its questions are asked, then whether to scan the
// source folders again ("Нет" goes straight to the review). A file that cannot be read, a source folder
// that is not there, or a chunk size that cannot be used, is refused with a message and nothing changes.
// False when refused.
bool StartFromJobFile(EngineState& state, WindowOperations& ops, std::string_view path);

// What both starts share: the options stored, the window locked, the log and the job list emptied.
void PrepareOperation(EngineState& state, WindowOperations& ops);

}  // namespace copier
