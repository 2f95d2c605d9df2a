// The progress of the running operation as the status lines and the bar show it: files and bytes done,
// the current file, times and speeds.
#pragma once

#include <cstdint>

#include "engine/engine_state.h"
#include "engine/status_lines.h"
#include "engine/window_ops.h"

namespace copier {

// The size at the index clamped into the list; 0 for an empty list.
std::int64_t FileSizeAt(const LineSizeList& sizes, LineIndex index);

// The progress at this moment; samples the current speed at most once a second.
ProgressSnapshot TakeProgressSnapshot(EngineState& state, OperationMode mode);

// Hands the progress at this moment to the window.
void ShowProgress(EngineState& state, WindowOperations& ops);

}  // namespace copier
