// What a destination file system does not keep by design (owners, modes, times, links and special files,
// extended attributes on a Windows drive or a share) is no failure of the file: the data still arrives
// exact. The user hears of each kind once per operation.
#pragma once

#include "engine/engine_state.h"
#include "engine/window_ops.h"
#include "platform/file_metadata.h"

namespace copier {

// Logs "Конечная файловая система не хранит: ..." for each kind in `not_kept` not said yet this operation.
void SayNotKept(EngineState& state, WindowOperations& ops, const NotKept& not_kept);

}  // namespace copier
