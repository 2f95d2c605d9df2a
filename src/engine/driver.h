// The operation driver: a stage machine advanced by the window's 10-millisecond timer (the stages are
// listed beside OperationStage in engine_state.h), with the cancel button and the close request.
#pragma once

#include "engine/engine_state.h"
#include "engine/window_ops.h"

namespace copier {

// The timer event. Runs the current stage and every later one until a stage has to wait for the next
// tick. A fault that escapes a stage ends the tick and is written to the program's fault log; the next
// tick tries the same stage again.
void Tick(EngineState& state, WindowOperations& ops);

// The cancel button: closes the main window while no operation runs, and asks a running one to stop.
void CancelOperation(EngineState& state, WindowOperations& ops);

// The main window's close event: whether the window may close now. The first request is refused and
// turns into a cancel at the end of every tick, so the window closes once the operation has stopped.
bool RequestClose(EngineState& state);

}  // namespace copier
