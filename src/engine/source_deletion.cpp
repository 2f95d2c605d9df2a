#include "engine/source_deletion.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/log_event.h"
#include "engine/transfer.h"
#include "platform/cp1251.h"
#include "platform/entry_kinds.h"
#include "platform/file_system_sync.h"

namespace copier {

bool DeleteSourceFile(EngineState& state, WindowOperations& ops, const std::string& path,
                      const std::string& folder) {
  const std::optional<std::string> relative = PathBelowFolder(path, folder);
  if (!relative) {
    LogFileEvent(state, ops, LogCategory::FilesNotDeleted, path, folder, kOutsideFolderReason);
    return false;
  }
  const PathBelow source{state.Driver.Folders.Of(folder), *relative, &state.Transfer.SourceFolders};
  if (DeleteFile(source) || DeleteSpecial(source)) return true;
  LogFileEvent(state, ops, LogCategory::FilesNotDeleted, path, folder, LastFailureReason());
  return false;
}

void DeleteSourceWhenDurable(EngineState& state, std::string target) {
  state.Transfer.AwaitingSync.push_back({state.Transfer.CurrentSourcePath, state.Driver.CurrentSourceFolder,
                                         state.Driver.CurrentDestinationFolder, std::move(target)});
}

void DeleteSourcesOfDurableCopies(EngineState& state, WindowOperations& ops) {
  const std::vector<AwaitingSource> waiting = std::exchange(state.Transfer.AwaitingSync, {});
  // Per destination folder, nothing once synced, else why it could not be.
  std::map<std::string, std::optional<std::string>> syncs;
  for (const AwaitingSource& source : waiting) {
    const auto [sync, first] = syncs.try_emplace(source.Destination);
    if (first && !SyncFileSystemOf(PathBelow{state.Driver.Folders.Of(source.Destination), source.Target})) {
      sync->second = std::string(kNotDurableReason) + LastFailureReason();
    }
    if (sync->second) {
      LogFileEvent(state, ops, LogCategory::FilesNotDeleted, source.Path, source.Folder, *sync->second);
    } else {
      DeleteSourceFile(state, ops, source.Path, source.Folder);
    }
  }
}

}  // namespace copier
