#include "engine/transfer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <span>

#include "common/formatting.h"
#include "common/paths.h"
#include "common/saturating.h"
#include "engine/log_event.h"
#include "engine/progress.h"
#include "engine/target_names.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"
#include "platform/unfinished_file.h"

namespace copier {

namespace {

bool IsParentComponent(std::string_view relative) {
  std::size_t start = 0;
  while (start <= relative.size()) {
    const std::size_t end = std::min(relative.find_first_of("\\/", start), relative.size());
    if (relative.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// A chunk read into the buffer waits there to be written; one the kernel moved is written already.
struct Chunk {
  std::int64_t size = 0;
  bool in_buffer = false;
};

// One call of the transfer step: the options as they are at this moment, and the outcome of the file.
class TransferRun {
 public:
  TransferRun(EngineState& state, WindowOperations& ops, const TickContext& context)
      : state_(state),
        ops_(ops),
        context_(context),
        options_(ops.Options()),
        interval_(ParseInteger(options_.UpdateInterval)) {}

  TransferResult Run(TransferMode mode) {
    if (mode == TransferMode::Start && !StartFile()) return CloseFile(mode);
    if (mode == TransferMode::Start && options_.Mode == OperationMode::Delete) return CompleteFile();
    if (mode == TransferMode::CloseOnly) return CloseFile(mode);
    return ChunkLoop(mode);
  }

 private:
  std::string& Line() { return state_.JobList[static_cast<std::size_t>(state_.Driver.CurrentLineIndex)]; }
  TransferState& Transfer() { return state_.Transfer; }
  std::int64_t RecordedSize() const { return FileSizeAt(state_.LineSizes, state_.Driver.CurrentLineIndex); }
  bool IsMainPass() const { return state_.Driver.CurrentPass.empty(); }

  bool SliceUsedUp() const { return copier::SliceUsedUp(state_, context_, interval_); }

  void Log(LogCategory category) { LogEvent(state_, ops_, category, ""); }

  bool Fail(LogCategory category) {
    Log(category);
    failed_ = true;
    return false;
  }

  // The checks of a starting file in their order; false when the file failed.
  bool StartFile() {
    TransferState& transfer = Transfer();
    transfer.KernelCopyRefused = false;
    transfer.ReadErrorsBridged = false;
    const std::string relative = GetAttribute(Line(), kFileTag, kPathAttribute);
    transfer.CurrentSourcePath = state_.Driver.CurrentSourceFolder + relative;
    // A job line is outside input: one that would climb out of its block's folder, or whose name the
    // system cannot spell, is refused before anything is opened, created or deleted.
    if (!SourceBelowFolder() || relative.find(kUnspellable) != std::string::npos) {
      return Fail(LogCategory::FilesNotOpened);
    }
    if (options_.Mode == OperationMode::Delete) return true;

    transfer.CurrentTargetPath = BuildTargetPath(state_, options_, relative);
    const auto target = TargetBelowFolder();
    if (!target) return Fail(LogCategory::FilesNotOpened);
    // The destination folder may be missing and lies where the user named it; below it no link is
    // followed. The folder of the last target is kept open, so the next target of the same folder is
    // checked without a walk down from the top.
    const PathBelow target_below{state_.Driver.CurrentDestinationFolder, *target, &transfer.TargetFolders};
    if (!HoldingFolderExists(target_below)) {
      const std::string target_folder = FolderPart(*target);
      if (!CreateFolderPath(PathBelow{state_.Driver.CurrentDestinationFolder, target_folder})) {
        return Fail(LogCategory::FoldersNotCreated);
      }
      Log(LogCategory::FoldersCreated);
    }
    // Without replacing, the target is only ever created new, so a file that appears meanwhile under its
    // name is never emptied; an existing file is asked about only when an open fails, which keeps the
    // order of the checks: an existing target counts before an unopenable source.
    transfer.SourceHandle =
        File::OpenForReading(PathBelow{state_.Driver.CurrentSourceFolder, relative, &transfer.SourceFolders});
    if (!transfer.SourceHandle.IsOpen())
      return Fail(ExistingTargetOr(target_below, LogCategory::FilesNotOpened));
    transfer.TargetHandle =
        options_.ReplaceExisting ? File::CreateExclusive(target_below) : File::CreateNew(target_below);
    if (!transfer.TargetHandle.IsOpen())
      return Fail(ExistingTargetOr(target_below, LogCategory::FilesNotCreated));
    MarkUnfinishedFile(transfer.CurrentTargetPath);
    return true;  // a file just opened is read from its start
  }

  LogCategory ExistingTargetOr(PathBelow target, LogCategory failure) const {
    return !options_.ReplaceExisting && IsFile(target) ? LogCategory::FilesExist : failure;
  }

  std::optional<std::string> SourceBelowFolder() const {
    return PathBelowFolder(Transfer().CurrentSourcePath, state_.Driver.CurrentSourceFolder);
  }
  std::optional<std::string> TargetBelowFolder() const {
    return PathBelowFolder(Transfer().CurrentTargetPath, state_.Driver.CurrentDestinationFolder);
  }
  const TransferState& Transfer() const { return state_.Transfer; }

  TransferResult ChunkLoop(TransferMode mode) {
    // The start refuses a chunk size that leaves no buffer.
    assert(!state_.Driver.TransferBuffer.empty());
    while (true) {
      Chunk chunk = NextChunk();
      if (chunk.size == 0 && state_.Counters.FileBytesDone < RecordedSize()) {
        if (!BridgeReadError(chunk)) return CloseFile(mode);
      }
      if (chunk.size == 0) return CloseFile(mode);
      Count(chunk.size);
      if (chunk.in_buffer && !WriteChunk(chunk.size)) return CloseFile(mode);
      if (!SliceUsedUp()) continue;
      if (state_.Driver.RunState == RunStateValue::Cancel) return CancelCheck(TransferResult::LineDone);
      return TransferResult::SliceUsedUp;
    }
  }

  // Moved inside the kernel where it can be, which spares copying every byte through the buffer. When
  // the kernel refuses or fails, the chunk is read by a plain read instead, so that a read error is met
  // by the read and a write error by the write, with the same outcome as without the kernel's help.
  Chunk NextChunk() {
    TransferState& transfer = Transfer();
    std::vector<char>& buffer = state_.Driver.TransferBuffer;
    if (!transfer.KernelCopyRefused) {
      const std::int64_t moved =
          transfer.SourceHandle.CopyTo(transfer.TargetHandle, static_cast<std::int64_t>(buffer.size()));
      if (moved > 0) return {moved, false};
      // Once the kernel has moved a part of this file, nothing more means its end. A kernel that moves
      // nothing of it at all may be refusing the pair of files; a plain read tells.
      if (moved == 0 && state_.Counters.FileBytesDone > 0) return {0, false};
      transfer.KernelCopyRefused = true;
    }
    // A failed read counts as nothing read.
    return {std::max<std::int64_t>(transfer.SourceHandle.Read(buffer), 0), true};
  }

  // Nothing was read before the recorded size was reached. False when the file fails.
  bool BridgeReadError(Chunk& chunk) {
    ReadErrorPolicy& policy = state_.ReadErrors;
    if (policy.BridgeReadErrors) {
      policy.ErrorsUntilPrompt -= 1;
      if (policy.ErrorsUntilPrompt <= 0) {
        ops_.StopTimer();
        if (policy.PromptAgain) policy = ops_.ShowReadErrorWindow(Transfer().CurrentSourcePath);
        ops_.StartTimer();
      }
    }
    if (!policy.BridgeReadErrors) return GiveUpDamagedFile();
    // The last step is cut at the recorded size, so bridging never makes the copy longer than the file
    // was; the source moves by as much, so every byte keeps its place in the copy.
    std::vector<char>& buffer = state_.Driver.TransferBuffer;
    const std::int64_t step =
        std::min({std::max<std::int64_t>(policy.SkipSize, 1), static_cast<std::int64_t>(buffer.size()),
                  RecordedSize() - state_.Counters.FileBytesDone});
    if (!Transfer().SourceHandle.SeekForward(step)) return GiveUpDamagedFile();
    std::memset(buffer.data(), 0, static_cast<std::size_t>(step));
    chunk = {step, true};
    Transfer().ReadErrorsBridged = true;
    return true;
  }

  bool GiveUpDamagedFile() {
    Log(LogCategory::DamagedFiles);
    ForgetFileBytes();
    failed_ = true;
    return false;
  }

  // The bytes of a failed file are not done: it counts as skipped instead.
  void ForgetFileBytes() { state_.Counters.BytesDone -= state_.Counters.FileBytesDone; }

  void Count(std::int64_t bytes) {
    OperationCounters& counters = state_.Counters;
    counters.BytesDone += bytes;
    counters.FileBytesDone += bytes;
    counters.IntervalBytes += bytes;
  }

  // A write that fails or writes fewer bytes than given fails the file: it is never marked done, and a
  // move never deletes its source after it.
  bool WriteChunk(std::int64_t size) {
    const std::span<const char> bytes(state_.Driver.TransferBuffer.data(), static_cast<std::size_t>(size));
    if (Transfer().TargetHandle.Write(bytes) == size) return true;
    ForgetFileBytes();
    return Fail(LogCategory::FilesNotCreated);
  }

  TransferResult CloseFile(TransferMode mode) {
    TransferState& transfer = Transfer();
    transfer.SourceHandle.Close();  // a failure to close what was read changes nothing
    if (!failed_ && mode != TransferMode::CloseOnly && transfer.TargetHandle.IsOpen()) {
      FinishTarget();
      // A move whose unreadable parts were bridged with zero bytes is not done: the copy lacks those parts,
      // and the source, which stays, is the only place they may still be recovered from.
      if (!failed_ && options_.Mode == OperationMode::Move && transfer.ReadErrorsBridged) GiveUpDamagedFile();
    } else {
      transfer.TargetHandle.Close();
    }
    ClearUnfinishedFile();
    if (failed_) {
      state_.Counters.FileBytesDone = 0;
      return FailFile();
    }
    state_.Counters.FileBytesDone = 0;
    if (mode == TransferMode::CloseOnly) return TransferResult::LineDone;
    return CompleteFile();
  }

  // A complete copy counts only once its close has succeeded, and a move's data must be on the disk
  // before its source may go.
  void FinishTarget() {
    File& target = Transfer().TargetHandle;
    const bool synced = options_.Mode != OperationMode::Move || target.SyncData();
    if (target.Close() && synced) return;
    ForgetFileBytes();
    Fail(LogCategory::FilesNotCreated);
  }

  TransferResult FailFile() {
    Line() = SetAttribute(Line(), kFileTag, kInfoAttribute, kVerdictFailed);
    // In the priority pass a failed file is not skipped: its "-" makes the main pass try it again.
    if (IsMainPass()) {
      OperationCounters& counters = state_.Counters;
      counters.FilesSkipped += 1;
      counters.BytesSkipped = SaturatingAdd(counters.BytesSkipped, RecordedSize());
    }
    return SliceUsedUp() ? TransferResult::LineDoneSliceUsedUp : TransferResult::LineDone;
  }

  TransferResult CompleteFile() {
    // In delete mode the deletion is the whole work: a file that stays is not done.
    if (options_.Mode == OperationMode::Delete && !DeleteSource()) return FailFile();
    Line() = SetAttribute(Line(), kFileTag, kInfoAttribute, kVerdictDone);
    Log(IsMainPass() ? LogCategory::FilesDone : LogCategory::PriorityFilesDone);
    state_.Counters.FilesDone += 1;
    state_.Counters.IntervalFiles += 1;
    TransferResult result = TransferResult::LineDone;
    if (options_.Mode == OperationMode::Move) DeleteSource();
    if (options_.Mode == OperationMode::Delete && SliceUsedUp()) result = TransferResult::LineDoneSliceUsedUp;
    return CancelCheck(result);
  }

  // False, and logged, when the source stays.
  bool DeleteSource() {
    const auto relative = SourceBelowFolder();
    if (relative &&
        DeleteFile(PathBelow{state_.Driver.CurrentSourceFolder, *relative, &state_.Transfer.SourceFolders})) {
      return true;
    }
    Log(LogCategory::FilesNotDeleted);
    return false;
  }

  TransferResult CancelCheck(TransferResult result) {
    DriverState& driver = state_.Driver;
    if (driver.RunState != RunStateValue::Cancel) return result;
    driver.RunState = RunStateValue::Stop;
    driver.Stage = kStageFinish;
    driver.StoppedByCancel = true;
    const TransferState& transfer = Transfer();
    if (options_.Mode == OperationMode::Delete || !transfer.TargetHandle.IsOpen()) return result;
    ops_.StopTimer();
    const int answer =
        ops_.MessageDialog("", "Удалить необработанный файл: "_cp + transfer.CurrentTargetPath + "?",
                           "Да"_cpv, "Нет"_cpv, "", 3);
    ops_.StartTimer();
    if (answer == 1) DeleteUnfinishedTarget(state_, ops_);
    return result;
  }

  EngineState& state_;
  WindowOperations& ops_;
  const TickContext& context_;
  const OperationOptions options_;
  const std::int64_t interval_;
  bool failed_ = false;
};

}  // namespace

TransferResult TransferStep(EngineState& state, WindowOperations& ops, const TickContext& context,
                            TransferMode mode) {
  return TransferRun(state, ops, context).Run(mode);
}

void DeleteUnfinishedTarget(EngineState& state, WindowOperations& ops) {
  TransferState& transfer = state.Transfer;
  if (!transfer.TargetHandle.IsOpen()) return;
  transfer.TargetHandle.Close();
  ClearUnfinishedFile();
  const std::string& destination = state.Driver.CurrentDestinationFolder;
  const auto target = PathBelowFolder(transfer.CurrentTargetPath, destination);
  const bool deleted = target && DeleteFile(PathBelow{destination, *target});
  LogEvent(state, ops, deleted ? LogCategory::UnfinishedFileDeleted : LogCategory::FilesNotDeleted, "");
}

bool SliceUsedUp(const EngineState& state, const TickContext& context, std::int64_t update_interval) {
  return state.Clock() - context.TickStart > static_cast<double>(update_interval);
}

std::optional<std::string> PathBelowFolder(std::string_view path, std::string_view folder) {
  if (folder.empty() || path.size() <= folder.size() || !path.starts_with(folder)) return std::nullopt;
  const char separator = path[folder.size()];
  if (separator != '\\' && separator != '/') return std::nullopt;
  const std::string_view below = path.substr(folder.size() + 1);
  if (IsParentComponent(below)) return std::nullopt;
  return std::string(below);
}

bool IsUsableChunkSize(std::int64_t chunk_size) {
  // A chunk is read and written in one piece; far beyond the default of 64 KiB a larger one gains
  // nothing, and one past this could not be given out reliably anyway.
  constexpr std::int64_t kLargestChunkSize = std::int64_t{1} << 30;
  if (chunk_size < 1 || chunk_size > kLargestChunkSize) return false;
  char* buffer = new (std::nothrow) char[static_cast<std::size_t>(chunk_size)];
  const bool allocated = buffer != nullptr;
  delete[] buffer;
  return allocated;
}

}  // namespace copier
