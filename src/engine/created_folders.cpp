/*
 * Makes the destination's missing folders and records, for each one made, the source folder it
 * stands for with that folder's metadata and extended attributes, read before anything is copied
 * into it. Records go into state.Transfer.CreatedFolders with parents before children. The
 * attribute pass resumes from the CreatedFoldersWithAttributes counter. The final pass walks the
 * list backwards, then empties it and zeroes the counter.
 */
#include "engine/created_folders.h"

#include <string>
#include <vector>

#include "common/paths.h"
#include "engine/log_event.h"
#include "engine/missing_attributes.h"
#include "engine/not_kept_notes.h"
#include "platform/cp1251.h"
#include "platform/extended_attributes.h"
#include "platform/file_metadata.h"

namespace copier {

namespace {

// A missing entry and an entry that is not a folder both count as absent, so the upward walk
// continues past a file of that name.
bool FolderExists(NamedFolder& destination, std::string_view relative) {
  const auto attributes = AttributesOf(PathBelow{destination, relative});
  return attributes && (*attributes & kAttributeDirectory) != 0;
}

struct SourceFolder {
  FileMetadata metadata;
  ExtendedAttributes attributes;
};

// Of a folder of the current block's source, reached through the block's held folder; a folder above
// the block has nothing to give.
std::optional<SourceFolder> SourceFolderOf(EngineState& state, std::string_view folder) {
  const std::string& top = state.Driver.CurrentSourceFolder;
  // A folder outside the block's source, or no source set at all, yields nothing, so its made copy
  // gets no CreatedFolder record.
  if (top.empty() || !folder.starts_with(top)) return std::nullopt;
  NamedFolder& source = state.Driver.Folders.Of(top);
  const std::string_view relative = folder.substr(top.size());
  // An empty rest is the block's source folder itself, read through its own held folder rather
  // than a path below it.
  if (relative.empty()) {
    const std::optional<FileMetadata> metadata = source.Exists() ? MetadataOf(source.Folder()) : std::nullopt;
    if (!metadata) return std::nullopt;
    return SourceFolder{*metadata, ExtendedAttributesOf(source.Folder())};
  }
  const HeldFolder entry = HoldFolderOf(PathBelow{source, relative});
  const std::optional<FileMetadata> metadata = MetadataOf(entry);
  if (!metadata) return std::nullopt;
  return SourceFolder{*metadata, ExtendedAttributesOf(entry)};
}

}  // namespace

FolderCreation CreateTargetFolders(EngineState& state, std::string_view target_folder,
                                   std::string_view source_folder) {
  const std::string& destination_path = state.Driver.CurrentDestinationFolder;
  NamedFolder& destination = state.Driver.Folders.Of(destination_path);
  // Found before the create, from the deepest folder up, while a folder is missing.
  std::vector<CreatedFolder> missing;
  std::string target(target_folder);
  std::string source(source_folder);
  // Walks both paths up together, one folder at a time, until the target's part exists. For
  // example, target "a\b\c" with "a" present and source "x\b\c" records "c", then "b", and stops
  // at "a".
  while (!target.empty() && !FolderExists(destination, target)) {
    // Where the last names differ the folder has no matching source, so nothing is recorded, but
    // the walk still climbs both paths.
    if (FileNamePart(target) == FileNamePart(source)) {
      if (auto folder = SourceFolderOf(state, source))
        missing.push_back(
            {destination_path, target, source, folder->metadata, std::move(folder->attributes)});
    }
    target = FolderPart(target);
    source = FolderPart(source);
  }
  // The records are kept only when this call reports Created; any other result drops them, so
  // those folders later get no attributes or times.
  const FolderCreation created = CreateFolderPath(PathBelow{destination, target_folder});
  if (created != FolderCreation::Created) return created;
  std::vector<CreatedFolder>& folders = state.Transfer.CreatedFolders;
  // Reversed so parents precede children: the example's [c, b] is stored as b, then c.
  folders.insert(folders.end(), std::make_move_iterator(missing.rbegin()),
                 std::make_move_iterator(missing.rend()));
  return created;
}

void GiveCreatedFoldersTheirAttributes(EngineState& state, WindowOperations& ops, OperationMode mode) {
  TransferState& transfer = state.Transfer;
  // Starts where the last call stopped; the counter also rises past skipped folders, so each
  // record is handled once.
  for (; transfer.CreatedFoldersWithAttributes < transfer.CreatedFolders.size();
       ++transfer.CreatedFoldersWithAttributes) {
    const CreatedFolder& folder = transfer.CreatedFolders[transfer.CreatedFoldersWithAttributes];
    if (folder.Attributes.read.empty() && folder.Attributes.unread.empty()) continue;
    const HeldFolder held =
        HoldFolderOf(PathBelow{state.Driver.Folders.Of(folder.Destination), folder.Relative});
    const std::vector<RefusedAttribute> missing =
        GiveExtendedAttributes(held, held.Name(), folder.Attributes);
    if (missing.empty()) continue;
    NotKept not_kept;
    const std::vector<RefusedAttribute> own = OwnFailures(missing, not_kept);
    SayNotKept(state, ops, not_kept);
    // In a move, any missing attribute keeps the source folder and is logged. In a copy, only the
    // failures OwnFailures returns are logged; the rest were already reported through SayNotKept.
    if (mode == OperationMode::Move) {
      transfer.SourceFoldersKept.insert(folder.SourcePath);
      LogEvent(state, ops, LogCategory::FoldersNotRemoved, folder.SourcePath,
               "исходная папка оставлена: "_cp + MissingAttributesText(missing));
    } else if (!own.empty()) {
      LogEvent(state, ops, LogCategory::FoldersNotCreated, folder.Destination + "\\" + folder.Relative,
               MissingAttributesText(own));
    }
  }
}

// Walking backwards gives children before parents, because CreateTargetFolders stores parents
// first.
void GiveCreatedFoldersTheirSources(EngineState& state) {
  std::vector<CreatedFolder>& created = state.Transfer.CreatedFolders;
  // Iterators rather than a reversed view: the fuzz build's clang 14 cannot compile the view with this
  // standard library.
  for (auto folder = created.rbegin(); folder != created.rend(); ++folder)
    ApplyMetadata(PathBelow{state.Driver.Folders.Of(folder->Destination), folder->Relative}, folder->Source);
  // Clearing the list and zeroing the counter together keeps a later attribute pass from indexing
  // past the list.
  created.clear();
  state.Transfer.CreatedFoldersWithAttributes = 0;
}

}  // namespace copier
