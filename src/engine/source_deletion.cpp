/*
 * Deletes the source of a file, at once in a delete and after a durable copy in a move.
 * DeleteSourceWhenDurable queues each moved file's source in the transfer state's AwaitingSync,
 * with the device of its copy and the metadata taken when it was copied.
 * DeleteSourcesOfDurableCopies takes the whole queue, syncs each device once and deletes the
 * sources in queue order. Each source that stays is logged and its job line kept in SourcesKept,
 * which DeleteLastSourcesOfDurableCopies marks failed at the finish.
 */
#include "engine/source_deletion.h"

#include <cassert>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/log_event.h"
#include "engine/transfer.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"
#include "platform/entry_kinds.h"
#include "platform/file_metadata.h"
#include "platform/file_system_sync.h"

namespace copier {

namespace {

// The reason when DeleteIfUnchanged finds that the name no longer holds the file as it was when
// copied.
constexpr std::string_view kChangedSinceCopyReason = "файл изменён или заменён после копирования"_cpv;

// Deletes the source at `path` below its block's folder by `remove`, which gives nothing when the source
// is gone and otherwise why it stays.
template <typename Remove>
std::optional<std::string> RemoveBelowFolder(EngineState& state, const std::string& path,
                                             const std::string& folder, Remove remove) {
  // A path that is not strictly below the folder, or that climbs out with "..", never reaches
  // `remove`.
  const std::optional<std::string> relative = PathBelowFolder(path, folder);
  if (!relative) return std::string(kOutsideFolderReason);
  return remove(PathBelow{state.Driver.Folders.Of(folder), *relative, &state.Transfer.SourceFolders});
}

// Only the job line's index is kept, so JobList must still hold that line when
// DeleteLastSourcesOfDurableCopies marks it.
void KeepSource(EngineState& state, WindowOperations& ops, const std::string& path, const std::string& folder,
                LineIndex line, std::string_view reason) {
  LogFileEvent(state, ops, LogCategory::FilesNotDeleted, path, folder, reason);
  state.Transfer.SourcesKept.push_back(line);
}

void KeepSource(EngineState& state, WindowOperations& ops, const AwaitingSource& source,
                std::string_view reason) {
  KeepSource(state, ops, source.Path, source.Folder, source.Line, reason);
}

// Nothing when the source is deleted; otherwise the reason it stays, which for a failure is the
// system's last failure reason.
std::optional<std::string> DeleteUnchanged(PathBelow path, const FileMetadata& copied) {
  switch (DeleteIfUnchanged(path, copied)) {
    case SourceDeletion::Deleted:
      return std::nullopt;
    case SourceDeletion::Changed:
      return std::string(kChangedSinceCopyReason);
    case SourceDeletion::Failed:
      break;
  }
  return LastFailureReason();
}

// The comparison is with the metadata taken when the file was opened for copying, so a source
// rewritten or replaced between the copy and the sync stays.
void DeleteCopiedSource(EngineState& state, WindowOperations& ops, const AwaitingSource& source) {
  const std::optional<std::string> kept =
      RemoveBelowFolder(state, source.Path, source.Folder,
                        [&source](PathBelow path) { return DeleteUnchanged(path, source.Copied); });
  if (kept) KeepSource(state, ops, source, *kept);
}

}  // namespace

bool DeleteSourceFile(EngineState& state, WindowOperations& ops, const std::string& path,
                      const std::string& folder) {
  const std::optional<std::string> kept =
      RemoveBelowFolder(state, path, folder, [](PathBelow source) -> std::optional<std::string> {
        // DeleteSpecial is tried only after DeleteFile fails, for a link, FIFO or device node.
        if (DeleteFile(source) || DeleteSpecial(source)) return std::nullopt;
        // Taken before KindOf, whose own look would otherwise become the last failure.
        const std::string reason = LastFailureReason();
        if (KindOf(source) == EntryKind::Folder) return std::string(kSourceNowFolderReason);
        return reason;
      });
  // Not added to SourcesKept: in a delete, the caller fails the file itself when this returns
  // false.
  if (kept) LogFileEvent(state, ops, LogCategory::FilesNotDeleted, path, folder, *kept);
  return !kept;
}

// Reads the driver's current file, so it must run while that is still the file just copied.
void KeepSourceOfCopy(EngineState& state, WindowOperations& ops, std::string_view reason) {
  KeepSource(state, ops, state.Transfer.CurrentSourcePath, state.Driver.CurrentSourceFolder,
             state.Driver.CurrentLineIndex, reason);
}

void DeleteSourceWhenDurable(EngineState& state, WindowOperations& ops, std::string target) {
  TransferState& transfer = state.Transfer;
  // Every way a move's file reaches its target looks at its source first.
  assert(transfer.SourceMetadata);
  AwaitingSource source{transfer.CurrentSourcePath,
                        state.Driver.CurrentSourceFolder,
                        state.Driver.CurrentDestinationFolder,
                        std::move(target),
                        0,
                        *transfer.SourceMetadata,
                        state.Driver.CurrentLineIndex};
  // The folder of the target was just written to, so it is still kept and the look costs one call.
  const std::optional<FileMetadata> copy = MetadataOf(
      PathBelow{state.Driver.Folders.Of(source.Destination), source.Target, &transfer.TargetFolders});
  // A copy that cannot be looked at is never queued; its source stays at once.
  if (!copy) return KeepSource(state, ops, source, "копия не найдена: "_cp + LastFailureReason());
  // The device groups the queued sources so that each file system is synced once.
  source.TargetDevice = copy->device;
  transfer.AwaitingSync.push_back(std::move(source));
}

void DeleteSourcesOfDurableCopies(EngineState& state, WindowOperations& ops) {
  // The queue is taken whole and left empty, so each source is handled once.
  const std::vector<AwaitingSource> waiting = std::exchange(state.Transfer.AwaitingSync, {});
  // Per file system of a target, by its device, as one destination folder may hold another file system
  // mounted below it: nothing once synced, else why it could not be.
  std::map<std::uint64_t, std::optional<std::string>> syncs;
  for (const AwaitingSource& source : waiting) {
    // Only the first source of a device inserts an entry and syncs; for devices 7, 7 and 9 there
    // are two syncs, and the second source of 7 shares the first one's outcome.
    const auto [sync, first] = syncs.try_emplace(source.TargetDevice);
    if (first && !SyncFileSystemOf(PathBelow{state.Driver.Folders.Of(source.Destination), source.Target})) {
      sync->second = std::string(kNotDurableReason) + LastFailureReason();
    }
    // A failed sync keeps every source of that device, each logged with the same reason.
    if (sync->second) {
      KeepSource(state, ops, source, *sync->second);
    } else {
      DeleteCopiedSource(state, ops, source);
    }
  }
}

void DeleteLastSourcesOfDurableCopies(EngineState& state, WindowOperations& ops) {
  DeleteSourcesOfDurableCopies(state, ops);
  // Emptied as it is read, so each kept line is marked once; the failed verdict replaces the done
  // one the line got when its copy completed.
  for (const LineIndex line : std::exchange(state.Transfer.SourcesKept, {})) {
    std::string& text = state.JobList[static_cast<std::size_t>(line)];
    text = SetAttribute(text, kFileTag, kInfoAttribute, kVerdictFailed);
  }
}

}  // namespace copier
