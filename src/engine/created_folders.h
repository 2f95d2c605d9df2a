// The folders an operation makes at its destination get what their source folders have, as `cp -a`
// gives them: the extended attributes, the owner, the mode and the times. The modification time can only
// be given once nothing more is put into a folder, so every folder gets all of it at the finish; and the
// attributes once its files are in, so that none of them takes on a default ACL its source did not have.
#pragma once

#include <string_view>

#include "engine/engine_state.h"

namespace copier {

// Creates every missing folder of `target_folder` (below the current block's destination), as
// CreateFolderPath does, and remembers which source folder each one made stands for: the source folder of
// the same place from the end of `source_folder` (a path within the current block's source), while the
// names agree.
FolderCreation CreateTargetFolders(EngineState& state, std::string_view target_folder,
                                   std::string_view source_folder);

// At the finish, before a move removes the emptied source folders: the extended attributes of the
// folders made since the last call. A folder that lacks some afterwards is logged, unless its file system
// keeps none by design, which is said once; in a move its source folder is kept (`SourceFoldersKept`), the
// one place they are still kept.
void GiveCreatedFoldersTheirAttributes(EngineState& state, WindowOperations& ops, OperationMode mode);

// At the very end: owner, mode and times, deepest first, so that a folder made unreadable by its new mode
// still lets the folders below it be reached.
void GiveCreatedFoldersTheirSources(EngineState& state);

}  // namespace copier
