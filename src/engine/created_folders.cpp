#include "engine/created_folders.h"

#include <string>
#include <vector>

#include "common/paths.h"
#include "platform/file_metadata.h"

namespace copier {

namespace {

bool FolderExists(NamedFolder& destination, std::string_view relative) {
  const auto attributes = AttributesOf(PathBelow{destination, relative});
  return attributes && (*attributes & kAttributeDirectory) != 0;
}

// Of a folder of the current block's source, reached through the block's held folder; a folder above
// the block has nothing to give.
std::optional<FileMetadata> SourceFolderMetadata(EngineState& state, std::string_view folder) {
  const std::string& top = state.Driver.CurrentSourceFolder;
  if (top.empty() || !folder.starts_with(top)) return std::nullopt;
  NamedFolder& source = state.Driver.Folders.Of(top);
  const std::string_view relative = folder.substr(top.size());
  if (relative.empty()) return source.Exists() ? MetadataOf(source.Folder()) : std::nullopt;
  return MetadataOf(PathBelow{source, relative});
}

// The folders an operation makes at its destination get what their source folders have, as `cp -a`
// gives them: the mode, owner and times. The modification time can only be given once nothing more is
// put into a folder, so every folder gets all of it at the finish.
}  // namespace

FolderCreation CreateTargetFolders(EngineState& state, std::string_view target_folder,
                                   std::string_view source_folder) {
  const std::string& destination_path = state.Driver.CurrentDestinationFolder;
  NamedFolder& destination = state.Driver.Folders.Of(destination_path);
  // Found before the create, from the deepest folder up, while a folder is missing.
  std::vector<CreatedFolder> missing;
  std::string target(target_folder);
  std::string source(source_folder);
  while (!target.empty() && !FolderExists(destination, target)) {
    if (FileNamePart(target) == FileNamePart(source)) {
      if (const auto metadata = SourceFolderMetadata(state, source))
        missing.push_back({destination_path, target, *metadata});
    }
    target = FolderPart(target);
    source = FolderPart(source);
  }
  const FolderCreation created = CreateFolderPath(PathBelow{destination, target_folder});
  if (created != FolderCreation::Created) return created;
  std::vector<CreatedFolder>& folders = state.Transfer.CreatedFolders;
  folders.insert(folders.end(), std::make_move_iterator(missing.rbegin()),
                 std::make_move_iterator(missing.rend()));
  return created;
}

void GiveCreatedFoldersTheirSources(EngineState& state) {
  std::vector<CreatedFolder>& created = state.Transfer.CreatedFolders;
  // Iterators rather than a reversed view: the fuzz build's clang 14 cannot compile the view with this
  // standard library.
  for (auto folder = created.rbegin(); folder != created.rend(); ++folder)
    ApplyMetadata(PathBelow{state.Driver.Folders.Of(folder->Destination), folder->Relative}, folder->Source);
  created.clear();
}

}  // namespace copier
