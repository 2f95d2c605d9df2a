#include "engine/created_folders.h"

#include <ranges>
#include <string>
#include <vector>

#include "common/paths.h"
#include "platform/file_metadata.h"

namespace copier {

namespace {

bool FolderExists(std::string_view destination, std::string_view relative) {
  const auto attributes = AttributesOf(PathBelow{destination, relative});
  return attributes && (*attributes & kAttributeDirectory) != 0;
}

std::optional<FileMetadata> FolderMetadata(std::string_view folder) {
  const std::string parent = FolderPart(folder);
  const std::string name = FileNamePart(folder);
  if (parent.empty() || name.empty()) return std::nullopt;
  return MetadataOf(PathBelow{parent, name});
}

}  // namespace

bool CreateTargetFolders(EngineState& state, std::string_view destination, std::string_view target_folder,
                         std::string_view source_folder) {
  // Found before the create, from the deepest folder up, while a folder is missing.
  std::vector<CreatedFolder> missing;
  std::string target(target_folder);
  std::string source(source_folder);
  while (!target.empty() && !FolderExists(destination, target)) {
    if (FileNamePart(target) == FileNamePart(source)) {
      if (const auto metadata = FolderMetadata(source))
        missing.push_back({std::string(destination), target, *metadata});
    }
    target = FolderPart(target);
    source = FolderPart(source);
  }
  if (!CreateFolderPath(PathBelow{destination, target_folder})) return false;
  std::vector<CreatedFolder>& created = state.Transfer.CreatedFolders;
  created.insert(created.end(), std::make_move_iterator(missing.rbegin()),
                 std::make_move_iterator(missing.rend()));
  return true;
}

void GiveCreatedFoldersTheirSources(EngineState& state) {
  std::vector<CreatedFolder>& created = state.Transfer.CreatedFolders;
  for (const CreatedFolder& folder : std::views::reverse(created))
    ApplyMetadata(PathBelow{folder.Destination, folder.Relative}, folder.Source);
  created.clear();
}

}  // namespace copier
