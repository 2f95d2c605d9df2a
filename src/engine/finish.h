// The end of every operation, whether it ran through, was cancelled in the review or stopped during the
// transfer: empty folders made or removed, what is still open closed, the error categories offered, the
// closing line, the options unlocked and the results saved.
#pragma once

#include "engine/engine_state.h"
#include "engine/window_ops.h"

namespace copier {

void FinishOperation(EngineState& state, WindowOperations& ops, const TickContext& context);

}  // namespace copier
