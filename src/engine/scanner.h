// The folder scan of stage 1: turns one source folder tree into job-list lines, a folder line for every
// folder entered and a file line, with its size and a first verdict by size, for every file found.
#pragma once

#include <string_view>

#include "engine/engine_state.h"
#include "engine/window_ops.h"

namespace copier {

// Scans the tree below `folder` for files matching `mask` into the block that `context` describes, and
// counts every file found in FilesTotal and BytesTotal. A folder that cannot be listed is skipped with
// everything below it and logged as a file that cannot be opened; a source folder that does not exist
// has nothing to find. Files the block listed before the scan (in BlockFirstLine..BlockEnd - 1) are
// counted but not listed again. The new lines go in at InsertAt, which must not lie before BlockEnd, and
// InsertAt ends after them.
void ScanFolder(EngineState& state, WindowOperations& ops, TickContext& context, std::string_view folder,
                std::string_view mask);

// Scans every source block of the job list into it. A block's new lines go in at its end; the search for
// the next block then starts inside them and finds that block further down.
void ScanSourceBlocks(EngineState& state, WindowOperations& ops, TickContext& context);

}  // namespace copier
