#include "engine/transfer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <new>
#include <span>

#include "common/formatting.h"
#include "common/paths.h"
#include "common/saturating.h"
#include "engine/copy_check.h"
#include "engine/created_folders.h"
#include "engine/destination_names.h"
#include "engine/log_event.h"
#include "engine/missing_attributes.h"
#include "engine/not_kept_notes.h"
#include "engine/progress.h"
#include "engine/source_deletion.h"
#include "engine/target_names.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"
#include "platform/data_regions.h"
#include "platform/entry_kinds.h"
#include "platform/extended_attributes.h"
#include "platform/file_metadata.h"
#include "platform/name_escape.h"
#include "platform/rename_move.h"
#include "platform/temporary_names.h"

namespace copier {

namespace {

constexpr std::string_view kUnspellableReason = "имя не записывается в кодовой странице Windows-1251"_cpv;
constexpr std::string_view kExistsReason = "файл с таким именем уже есть"_cpv;
constexpr std::string_view kReadOnlyTargetReason = "файл с таким именем только для чтения"_cpv;
constexpr std::string_view kFolderAtTargetReason = "на месте файла папка с таким же именем"_cpv;
constexpr std::string_view kSameFileReason = "это и есть исходный файл"_cpv;
constexpr std::string_view kPlacedByThisOperationReason = "файл с таким именем уже создан этой операцией"_cpv;
constexpr std::string_view kShrunkSinceScanReason = "файл стал короче, чем при сборе информации о нём"_cpv;
constexpr std::string_view kNotKeptSourceReason =
    "исходный файл оставлен: конечная файловая система не хранит такие файлы"_cpv;
constexpr std::string_view kLeftoverRemovedNote = "Удален недописанный файл прерванного запуска: "_cpv;
constexpr std::string_view kKeptDamagedSourceReason =
    "исходный файл оставлен: в копии нечитаемые места заполнены нулями"_cpv;
constexpr std::string_view kKeptForAttributesReason = "исходный файл оставлен: "_cpv;

bool IsParentComponent(std::string_view relative) {
  std::size_t start = 0;
  while (start <= relative.size()) {
    const std::size_t end = std::min(relative.find_first_of("\\/", start), relative.size());
    if (relative.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// A chunk read into the buffer waits there to be written; one the kernel moved is written already, and
// a hole skipped in the source is skipped in the target too.
struct Chunk {
  std::int64_t size = 0;
  bool in_buffer = false;
  bool by_kernel = false;
  // Nothing came because the read failed, not because the file ended.
  bool read_failed = false;
};

// A hole skipped at the end of the source is part of the target all the same.
bool EndTargetAtSize(TransferState& transfer, std::int64_t size) {
  return !transfer.HolesSkipped || SetFileSize(transfer.TargetHandle.Data(), size);
}

// One call of the transfer step: the options as they are at this moment, and the outcome of the file.
class TransferRun {
 public:
  TransferRun(EngineState& state, WindowOperations& ops, const TickContext& context)
      : state_(state),
        ops_(ops),
        context_(context),
        options_(ops.Options()),
        interval_(UpdateInterval(options_)),
        last_reading_(context.TickStart) {}

  TransferResult Run(TransferMode mode) {
    if (mode == TransferMode::Start && !StartFile()) return CloseFile(mode);
    if (mode == TransferMode::Start && (options_.Mode == OperationMode::Delete || placed_without_data_))
      return CompleteFile();
    if (mode == TransferMode::Start && identical_) return CompleteIdentical();
    if (mode == TransferMode::CloseOnly) return CloseFile(mode);
    return ChunkLoop(mode);
  }

 private:
  std::string& Line() { return state_.JobList[static_cast<std::size_t>(state_.Driver.CurrentLineIndex)]; }
  TransferState& Transfer() { return state_.Transfer; }
  std::int64_t RecordedSize() const { return FileSizeAt(state_.LineSizes, state_.Driver.CurrentLineIndex); }
  bool IsMainPass() const { return state_.Driver.CurrentPass.empty(); }

  bool SliceUsedUp() const { return copier::SliceUsedUp(state_, context_, interval_); }

  void Log(LogCategory category, std::string_view reason = {}) {
    LogEvent(state_, ops_, category, "", reason);
  }

  bool Fail(LogCategory category, std::string_view reason) {
    Log(category, reason);
    failed_ = true;
    Transfer().LastMadeFolder = {};
    return false;
  }

  // The checks of a starting file in their order; false when the file failed.
  bool StartFile() {
    TransferState& transfer = Transfer();
    transfer.KernelCopyRefused = false;
    transfer.KernelRange.Start(static_cast<std::int64_t>(state_.Driver.TransferBuffer.size()));
    transfer.ZeroFilled.clear();
    transfer.SourceMetadata.reset();
    const std::string relative = GetAttribute(Line(), kFileTag, kPathAttribute);
    transfer.CurrentSourcePath = state_.Driver.CurrentSourceFolder + relative;
    // A job line is outside input: one that would climb out of its block's folder, or whose name the
    // system cannot spell, is refused before anything is opened, created or deleted.
    if (!SourceBelowFolder()) return Fail(LogCategory::FilesNotOpened, kOutsideFolderReason);
    if (relative.find(kUnspellable) != std::string::npos) {
      return Fail(LogCategory::FilesNotOpened, kUnspellableReason);
    }
    if (options_.Mode == OperationMode::Delete) return true;

    transfer.CurrentTargetPath = BuildTargetPath(state_, options_, relative);
    const auto target = TargetBelowFolder();
    if (!target) return Fail(LogCategory::FilesNotOpened, kOutsideFolderReason);
    // The destination folder may be missing and lies where the user named it; below it no link is
    // followed. The folder of the last target is kept open, so the next target of the same folder is
    // checked without a walk down from the top.
    NamedFolder& destination = state_.Driver.Folders.Of(state_.Driver.CurrentDestinationFolder);
    const PathBelow target_below{destination, *target, &transfer.TargetFolders};
    const std::optional<PlaceBelow> place = PlaceOfTarget(target_below, *target);
    if (!place) return false;
    return StartTarget(PathBelow{SourceFolder(), relative, &transfer.SourceFolders}, target_below, *place);
  }

  // What has the target's name, its folder made when missing; nothing when that folder cannot be made.
  std::optional<PlaceBelow> PlaceOfTarget(PathBelow target_below, const std::string& target) {
    if (const std::optional<PlaceBelow> made = PlaceInMadeFolder()) return made;
    const PlaceBelow place = LookUp(target_below);
    if (place.folder_exists) return place;
    const FolderCreation created =
        CreateTargetFolders(state_, FolderPart(target), FolderPart(Transfer().CurrentSourcePath));
    if (created == FolderCreation::Failed) {
      Fail(LogCategory::FoldersNotCreated, TargetFailureReason(state_, target_below, FolderPart(target)));
      return std::nullopt;
    }
    if (created == FolderCreation::Created) {
      Log(LogCategory::FoldersCreated);
      RememberMadeFolder();
    }
    return LookUp(target_below);
  }

  // The checks of the target and the source in their order, then the file's start.
  bool StartTarget(PathBelow source_below, PathBelow target_below, const PlaceBelow& place) {
    TransferState& transfer = Transfer();
    // Before anything is compared with, skipped for or replaced by what has the name there.
    if (TargetExists(place.entry)) {
      if (const std::optional<std::string> collision = CaseCollision(state_, target_below))
        return Fail(LogCategory::FilesNotCreated, *collision);
    }
    if (TouchesExistingTargets() && !MayTouchExistingTarget(source_below, target_below)) return false;
    if (options_.SkipIdentical &&
        HoldsSameStamp(source_below, target_below, transfer.Ways.Of(HoldFolderOf(target_below)).time_step)) {
      const std::optional<std::string> mismatch = MoveMismatch(source_below, target_below);
      if (!mismatch) return TakeAsIdentical(source_below, target_below);
      if (!options_.ReplaceExisting) return Fail(LogCategory::FilesExist, *mismatch);
    }
    if (HoldsFolder(place.entry)) return Fail(LogCategory::FilesNotCreated, kFolderAtTargetReason);
    // Without replacing, a target that exists counts before a source that cannot be opened. Whatever
    // appears under the name meanwhile is never touched: the target gets its name only when complete,
    // by a call that fails when the name is taken.
    if (!options_.ReplaceExisting && TargetExists(place.entry))
      return Fail(LogCategory::FilesExist, kExistsReason);
    if (options_.ReplaceExisting && !Replaceable(place.entry))
      return Fail(LogCategory::FilesNotCreated, kReadOnlyTargetReason);
    if (MovedByRename(source_below, target_below)) return true;
    // Only a regular file opens; what does not is looked at more closely.
    FileMetadata opened;
    transfer.SourceHandle = File::OpenForReading(source_below, opened);
    if (!transfer.SourceHandle.IsOpen()) {
      const std::string reason = LastFailureReason();
      const EntryKind kind = KindOf(source_below);
      if (IsSpecial(kind)) return PlaceSpecial(source_below, target_below);
      if (kind == EntryKind::Folder) return Fail(LogCategory::FilesNotOpened, kSourceNowFolderReason);
      return Fail(LogCategory::FilesNotOpened, reason);
    }
    transfer.SourceMetadata = opened;
    if (LinkToFirstCopy(target_below)) return true;
    transfer.TargetHandle = UnfinishedFile::Create(target_below, transfer.Ways);
    if (!transfer.TargetHandle.IsOpen()) return Fail(LogCategory::FilesNotCreated, TargetFailure(target_below));
    if (transfer.TargetHandle.HasTemporaryName()) RemoveLeftoverTemporaries();
    // A file that holds as many blocks as its size needs has no holes to look for.
    const bool sparse = !transfer.SourceMetadata || transfer.SourceMetadata->sparse;
    transfer.DataEnd = sparse ? 0 : std::numeric_limits<std::int64_t>::max();
    transfer.HolesSkipped = false;
    return true;  // a file just opened is read from its start
  }

  // Where targets are written under temporary names, a run killed before has left its own behind: once a
  // run per folder, those whose writer is gone are removed, and said.
  void RemoveLeftoverTemporaries() {
    TransferState& transfer = Transfer();
    const std::string folder = FolderPart(transfer.CurrentTargetPath);
    if (!transfer.SweptFolders.insert(folder).second) return;
    for (const std::string& name : copier::RemoveLeftoverTemporaries(*transfer.TargetHandle.Folder().Folder()))
      LogNote(state_, ops_, std::string(kLeftoverRemovedNote) + folder + "\\" + HeldFromSystem(name));
  }

  bool TouchesExistingTargets() const { return options_.ReplaceExisting || options_.SkipIdentical; }

  // A move deletes the source of a target it takes as identical, so there the target must hold the same
  // bytes: a size and time alike by chance (a file rewritten within the time's resolution, or given an old
  // time back) would lose the source's data. A copy trusts the stamp and reads nothing, and a link holds
  // nothing but the text the stamp compared. Nothing when the target counts as identical; otherwise why
  // not.
  std::optional<std::string> MoveMismatch(PathBelow source, PathBelow target) {
    if (options_.Mode != OperationMode::Move) return std::nullopt;
    TransferState& transfer = Transfer();
    transfer.SourceMetadata = MetadataOf(source);
    if (transfer.SourceMetadata && !transfer.SourceMetadata->regular) return std::nullopt;
    ContentComparison compared = CompareContent(source, target, state_.Driver.TransferBuffer);
    transfer.SourceMetadata = compared.source;
    return compared.mismatch;
  }

  // A target already in place is the first copy of its file's other names as much as one copied now. A
  // move deletes its source, the one place the source's extended attributes may still be kept, so the
  // target gets them first, and what it cannot take keeps the source, as for a copied file.
  bool TakeAsIdentical(PathBelow source, PathBelow target) {
    TransferState& transfer = Transfer();
    if (!transfer.SourceMetadata) transfer.SourceMetadata = MetadataOf(source);
    if (options_.Mode == OperationMode::Move) {
      const HeldFolder held = HoldFolderOf(target);
      missing_attributes_ =
          GiveExtendedAttributes(held, held.Name(), ExtendedAttributesOf(HoldFolderOf(source)));
    }
    RememberFirstCopy(true);
    identical_ = true;
    return true;
  }

  // A folder this operation made holds just the targets it has named there since, unless another program
  // adds to it meanwhile, and then the call that names a target refuses that name. Where every target
  // keeps its source's name below the destination and none is replaced or skipped, two targets never
  // share a name, so a target in that folder is known without a look: a copy of a tree into a new
  // folder makes one call fewer per file. A failed file has the folder looked at again, which also
  // finds it again should another program have removed it.
  std::optional<PlaceBelow> PlaceInMadeFolder() {
    MadeFolder& made = Transfer().LastMadeFolder;
    if (!InMadeFolder()) {
      made = {};
      return std::nullopt;
    }
    if (made.Targets.contains(Transfer().CurrentTargetPath)) return PlaceBelow{true, kAttributeArchive};
    return PlaceBelow{true, std::nullopt};
  }

  bool InMadeFolder() const {
    const MadeFolder& made = Transfer().LastMadeFolder;
    return !made.Path.empty() && FolderPart(Transfer().CurrentTargetPath) == made.Path;
  }

  void RememberMadeFolder() {
    const bool targets_keep_source_names = !options_.FlattenToDestination && !options_.AddNumber &&
                                           !options_.RemoveNumber && !TouchesExistingTargets();
    if (targets_keep_source_names) Transfer().LastMadeFolder = {FolderPart(Transfer().CurrentTargetPath), {}};
  }

  void RememberPlacedTarget() {
    TransferState& transfer = Transfer();
    if (TouchesExistingTargets()) transfer.PlacedTargets.insert(transfer.CurrentTargetPath);
    if (InMadeFolder()) transfer.LastMadeFolder.Targets.insert(transfer.CurrentTargetPath);
  }

  // An existing target is replaced or skipped only when it is neither the source itself (a destination
  // that leads back to the source's folder) nor what this operation made of another source (flattening
  // or numbering gave both one name): a move would delete the only copy of the data in either case.
  bool MayTouchExistingTarget(PathBelow source, PathBelow target) {
    if (Transfer().PlacedTargets.contains(Transfer().CurrentTargetPath))
      return Fail(LogCategory::FilesExist, kPlacedByThisOperationReason);
    if (NamesOneFile(source, target)) return Fail(LogCategory::FilesNotCreated, kSameFileReason);
    return true;
  }

  static bool IsSpecial(EntryKind kind) {
    return kind != EntryKind::RegularFile && kind != EntryKind::Missing && kind != EntryKind::Folder;
  }

  static bool HoldsFolder(std::optional<FileAttributes> attributes) {
    return attributes && (*attributes & kAttributeDirectory) != 0;
  }

  static bool TargetExists(std::optional<FileAttributes> attributes) { return attributes.has_value(); }

  // A read-only file is protected from being replaced, as its attribute word promises.
  static bool Replaceable(std::optional<FileAttributes> attributes) {
    return !attributes || (*attributes & kAttributeReadOnly) == 0 ||
           (*attributes & kAttributeReparsePoint) != 0;
  }

  // A link, FIFO or device node is made anew, never opened: a link is never followed, and opening a FIFO
  // would wait for its writer.
  // One the destination cannot make by design is said, not failed; a move keeps its source, as the
  // entry would be lost with it.
  bool PlaceSpecial(PathBelow source, PathBelow target) {
    Transfer().SourceMetadata = MetadataOf(source);
    if (!Transfer().SourceMetadata) return Fail(LogCategory::FilesNotCreated, LastFailureReason());
    const bool link_metadata = Transfer().Ways.Of(HoldFolderOf(target)).link_times_own;
    SpecialPlacement placement = RecreateSpecial(source, target, options_.ReplaceExisting, link_metadata);
    if (!placement.placed && !placement.not_kept.special_files)
      return Fail(LogCategory::FilesNotCreated, TargetFailure(target));
    SayNotKept(state_, ops_, placement.not_kept);
    if (!placement.placed && options_.Mode == OperationMode::Move)
      return Fail(LogCategory::FilesNotDeleted, kNotKeptSourceReason);
    missing_attributes_ = std::move(placement.missing_attributes);
    placed_without_data_ = true;
    return true;
  }

  // Within one file system a move needs no copy: the file itself takes its new name, with its data, mode,
  // times and other names. It is renamed unopened, as `mv` does, which spares a file of a few blocks
  // most of its calls; a rename cannot lose a file that another run is writing, which writes a file of
  // its own and names it at its end. A read-only file is not taken away, as its delete would not take
  // it. Any refusal leaves the move to a copy and a delete, which meet the cause again, or not, on their
  // own.
  bool MovedByRename(PathBelow source, PathBelow target) {
    if (options_.Mode != OperationMode::Move) return false;
    TransferState& transfer = Transfer();
    const HeldFolder held_source = HoldFolderOf(source);
    const std::optional<FileMetadata> metadata = MetadataOf(held_source);
    if (!metadata || !metadata->regular || !OwnerMayWrite(*metadata)) return false;
    const auto first = transfer.FirstCopies.find({metadata->device, metadata->inode});
    if (first != transfer.FirstCopies.end() && first->second.FoundInPlace) return false;
    const std::pair<std::uint64_t, std::string> devices{metadata->device,
                                                        state_.Driver.CurrentDestinationFolder};
    if (transfer.RenamesAcross.contains(devices)) return false;
    const RenameMove moved = MoveByRename(held_source, target, options_.ReplaceExisting);
    if (moved == RenameMove::AcrossFileSystems) transfer.RenamesAcross.insert(devices);
    if (moved != RenameMove::Moved) return false;
    transfer.SourceMetadata = metadata;
    placed_without_data_ = true;
    renamed_ = true;
    RememberFirstCopy();
    CountWholeFile();
    return true;
  }

  // Its bytes are in place as surely as copied ones, and the progress shows them so.
  void CountWholeFile() {
    state_.Counters.BytesDone += RecordedSize();
    state_.Counters.IntervalBytes += RecordedSize();
  }

  // A file with more names in the source arrives as one file with as many names, as the first of them
  // was copied. A move has taken the first name away by now, so the count of names no longer tells: the
  // file open here keeps its identity from being given to another. When the copy cannot be linked to
  // (gone, or on another file system) the file is copied.
  bool LinkToFirstCopy(PathBelow target) {
    TransferState& transfer = Transfer();
    if (!transfer.SourceMetadata) return false;
    const auto first = transfer.FirstCopies.find(SourceIdentity());
    if (first == transfer.FirstCopies.end()) return false;
    const PathBelow existing{state_.Driver.Folders.Of(first->second.Destination), first->second.Relative};
    if (!LinkExisting(existing, target, options_.ReplaceExisting)) return false;
    transfer.SourceHandle.Close();
    placed_without_data_ = true;
    CountWholeFile();
    return true;
  }

  std::pair<std::uint64_t, std::uint64_t> SourceIdentity() const {
    return {Transfer().SourceMetadata->device, Transfer().SourceMetadata->inode};
  }

  void RememberFirstCopy(bool found_in_place = false) {
    TransferState& transfer = Transfer();
    if (!transfer.SourceMetadata || transfer.SourceMetadata->link_count < 2) return;
    if (const auto target = TargetBelowFolder()) {
      transfer.FirstCopies.try_emplace(
          SourceIdentity(), FirstCopy{state_.Driver.CurrentDestinationFolder, *target, found_in_place});
    }
  }

  NamedFolder& SourceFolder() { return state_.Driver.Folders.Of(state_.Driver.CurrentSourceFolder); }

  // Why the target could not be made or named, right after the call that failed.
  std::string TargetFailure(PathBelow target) { return TargetFailureReason(state_, target, target.relative); }
  std::string TargetFailure() {
    const auto target = TargetBelowFolder();
    if (!target) return LastFailureReason();
    NamedFolder& destination = state_.Driver.Folders.Of(state_.Driver.CurrentDestinationFolder);
    return TargetFailure(PathBelow{destination, *target, &Transfer().TargetFolders});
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
      if (failed_) return CloseFile(mode);
      if (chunk.size == 0 && state_.Counters.FileBytesDone < RecordedSize()) {
        if (!BridgeReadError(chunk)) return CloseFile(mode);
      }
      if (chunk.size == 0) return CloseFile(mode);
      Count(chunk.size);
      if (chunk.in_buffer && !WriteChunk(chunk.size)) return CloseFile(mode);
      // The slice's clock, read once a chunk, also times the kernel's calls.
      const double now = state_.Clock();
      if (chunk.by_kernel) Transfer().KernelRange.Took(chunk.size, now - last_reading_, interval_);
      last_reading_ = now;
      if (now - context_.TickStart <= static_cast<double>(interval_)) continue;
      if (state_.Driver.RunState == RunStateValue::Cancel) return CancelCheck(TransferResult::LineDone);
      return TransferResult::SliceUsedUp;
    }
  }

  // Moved inside the kernel where it can be, which spares copying every byte through the buffer. When
  // the kernel refuses or fails, the chunk is read by a plain read instead, so that a read error is met
  // by the read and a write error by the write, with the same outcome as without the kernel's help.
  Chunk NextChunk() {
    TransferState& transfer = Transfer();
    const std::int64_t position = state_.Counters.FileBytesDone;
    if (ReachedEnd(position)) return {0, false};
    if (position >= transfer.DataEnd) {
      if (const std::optional<Chunk> hole = SkipHole(position)) return *hole;
    }
    const std::int64_t rest = std::max<std::int64_t>(transfer.DataEnd - position, 0);
    if (rest == 0) return {0, false};
    if (!transfer.KernelCopyRefused) {
      const double rest_of_slice = static_cast<double>(interval_) - (last_reading_ - context_.TickStart);
      const std::int64_t moved = transfer.SourceHandle.CopyTo(
          transfer.TargetHandle.Data(), transfer.KernelRange.Request(position, rest, rest_of_slice));
      if (moved > 0) return {moved, false, true};
      // Once the kernel has moved a part of this file, nothing more means its end. A kernel that moves
      // nothing of it at all may be refusing the pair of files; a plain read tells. So it does after a
      // skipped hole, as then the kernel need not have moved anything.
      if (moved == 0 && position > 0 && !transfer.HolesSkipped) return {0, false};
      transfer.KernelCopyRefused = true;
    }
    // A failed read counts as nothing read.
    const std::span<char> buffer(state_.Driver.TransferBuffer.data(),
                                 static_cast<std::size_t>(std::min(
                                     static_cast<std::int64_t>(state_.Driver.TransferBuffer.size()), rest)));
    const std::int64_t count = transfer.SourceHandle.Read(buffer);
    return {std::max<std::int64_t>(count, 0), true, false, count < 0};
  }

  // The size the open found is the end: one more call only to hear that nothing follows would cost a
  // call per file. A file that shrank since the scan is still read on to its recorded size, where its
  // read error shows; an empty one is read once, as a file of the system's own folders may show no size
  // and yet hold text.
  bool ReachedEnd(std::int64_t position) const {
    const std::optional<FileMetadata>& opened = Transfer().SourceMetadata;
    return opened && position > 0 && position >= opened->size && position >= RecordedSize();
  }

  // The hole that lies at the position, skipped in the source and the target alike, as a chunk moved;
  // nothing when data lies there, and the end of the data from there is known now. A source whose holes
  // cannot be found is copied whole.
  std::optional<Chunk> SkipHole(std::int64_t position) {
    TransferState& transfer = Transfer();
    const std::optional<DataRegion> region = NextDataRegion(transfer.SourceHandle, position);
    if (!region) {
      transfer.DataEnd = std::numeric_limits<std::int64_t>::max();
      return std::nullopt;
    }
    // A file that shrank since the scan has its end before the position: no data, no hole.
    transfer.DataEnd = std::max(region->end, position);
    if (region->start <= position) return std::nullopt;
    const std::int64_t hole = region->start - position;
    if (!transfer.TargetHandle.Data().SeekForward(hole)) {
      const std::string reason = LastFailureReason();
      ForgetFileBytes();
      Fail(LogCategory::FilesNotCreated, reason);
      return Chunk{0, false};
    }
    transfer.HolesSkipped = true;
    return Chunk{hole, false};
  }

  // Nothing was read before the recorded size was reached. False when the file fails.
  bool BridgeReadError(Chunk& chunk) {
    // A file that ended early has shrunk since the scan; no system error tells that.
    const std::string read_failure =
        chunk.read_failed ? LastFailureReason() : std::string(kShrunkSinceScanReason);
    ReadErrorPolicy& policy = state_.ReadErrors;
    if (policy.BridgeReadErrors) {
      policy.ErrorsUntilPrompt -= 1;
      if (policy.ErrorsUntilPrompt <= 0) {
        ops_.StopTimer();
        if (policy.PromptAgain) policy = ops_.AskReadError(Transfer().CurrentSourcePath);
        ops_.StartTimer();
      }
    }
    if (!policy.BridgeReadErrors) return GiveUpDamagedFile(read_failure);
    // The last step is cut at the recorded size, so bridging never makes the copy longer than the file
    // was; the source moves by as much, so every byte keeps its place in the copy.
    std::vector<char>& buffer = state_.Driver.TransferBuffer;
    const std::int64_t step =
        std::min(ClampSkipSize(policy.SkipSize, static_cast<std::int64_t>(buffer.size())),
                 RecordedSize() - state_.Counters.FileBytesDone);
    if (!Transfer().SourceHandle.SeekForward(step)) return GiveUpDamagedFile(LastFailureReason());
    std::memset(buffer.data(), 0, static_cast<std::size_t>(step));
    chunk = {step, true};
    NoteZeroFilled(state_.Counters.FileBytesDone, step);
    return true;
  }

  void NoteZeroFilled(std::int64_t start, std::int64_t size) {
    std::vector<ByteRange>& ranges = Transfer().ZeroFilled;
    if (!ranges.empty() && ranges.back().End == start) {
      ranges.back().End += size;
    } else {
      ranges.push_back({start, start + size});
    }
  }

  bool GiveUpDamagedFile(std::string_view reason) {
    Log(LogCategory::DamagedFiles, reason);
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
    if (Transfer().TargetHandle.Data().Write(bytes) == size) return true;
    const std::string reason = LastFailureReason();
    ForgetFileBytes();
    return Fail(LogCategory::FilesNotCreated, reason);
  }

  TransferResult CloseFile(TransferMode mode) {
    TransferState& transfer = Transfer();
    if (!failed_ && mode != TransferMode::CloseOnly && transfer.TargetHandle.IsOpen()) {
      FinishTarget();
      // A move whose unreadable parts were bridged with zero bytes is not done: the copy lacks those parts,
      // and the source, which stays, is the only place they may still be recovered from.
      if (!failed_ && options_.Mode == OperationMode::Move && !transfer.ZeroFilled.empty()) {
        GiveUpDamagedFile(kKeptDamagedSourceReason);
      }
    } else {
      // A failed or abandoned file leaves nothing under its name for a later run to take for a copy.
      transfer.TargetHandle.Discard();
    }
    transfer.SourceHandle.Close();  // a failure to close what was read changes nothing
    state_.Counters.FileBytesDone = 0;
    if (failed_) return FailFile();
    if (mode == TransferMode::CloseOnly) return TransferResult::LineDone;
    return CompleteFile();
  }

  // A complete copy counts only once it is checked, closed and under its name. The copy is checked before it
  // is named, so that a bad one never takes the place of a good old copy; and before its times are set, which
  // its reading would change. The mode and times are kept where the target's file system can hold them; one
  // that cannot (a memory card's) still gets the data.
  void FinishTarget() {
    TransferState& transfer = Transfer();
    File& target = transfer.TargetHandle.Data();
    if (!EndTargetAtSize(transfer, state_.Counters.FileBytesDone)) return DiscardTarget(LastFailureReason());
    if (const std::optional<std::string> mismatch = VerifyTarget()) return DiscardTarget(*mismatch);
    if (transfer.SourceMetadata) SayNotKept(state_, ops_, ApplyMetadata(target, *transfer.SourceMetadata).not_kept);
    missing_attributes_ = CopyExtendedAttributes(transfer.SourceHandle, target);
    transfer.SourceHandle.Close();
    if (!FlushedForMove(target)) return DiscardTarget(std::string(kNotDurableReason) + LastFailureReason());
    if (transfer.TargetHandle.PutInPlace(options_.ReplaceExisting)) {
      RememberFirstCopy();
      return;
    }
    DiscardTarget(TargetFailure());
  }

  // Where a sync of the whole file system cannot be trusted to have put the data where it goes, a move
  // flushes each copy by its own descriptor before naming it, so that a source is deleted only after its
  // copy's data was reported on the share or drive; a copy that cannot be flushed fails, and its source
  // stays.
  bool FlushedForMove(File& target) {
    if (options_.Mode != OperationMode::Move) return true;
    TransferState& transfer = Transfer();
    return !transfer.Ways.Of(transfer.TargetHandle.Folder()).passes_calls_on || target.Flush();
  }

  void DiscardTarget(const std::string& reason) {
    Transfer().TargetHandle.Discard();
    ForgetFileBytes();
    Fail(LogCategory::FilesNotCreated, reason);
  }

  // What the copy read back lacks, when asked to check it. A copy with zero-filled parts differs from its
  // source by design; it is named among the bridged files instead.
  std::optional<std::string> VerifyTarget() {
    TransferState& transfer = Transfer();
    if (!options_.VerifyCopies || !transfer.ZeroFilled.empty()) return std::nullopt;
    return CopyMismatch(transfer.SourceHandle, transfer.TargetHandle.Data(), state_.Driver.TransferBuffer);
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

  // Handled as a copied file is, so that the totals reach the whole; nothing of it was read.
  TransferResult CompleteIdentical() {
    OperationCounters& counters = state_.Counters;
    counters.BytesDone = SaturatingAdd(counters.BytesDone, RecordedSize());
    counters.IntervalBytes = SaturatingAdd(counters.IntervalBytes, RecordedSize());
    return CompleteFile();
  }

  TransferResult CompleteFile() {
    // In delete mode the deletion is the whole work: a file that stays is not done.
    if (options_.Mode == OperationMode::Delete && !DeleteSource()) return FailFile();
    const TransferState& transfer = Transfer();
    if (!transfer.ZeroFilled.empty()) {
      state_.BridgedFiles.push_back(
          {transfer.CurrentSourcePath, state_.Driver.CurrentSourceFolder, transfer.ZeroFilled});
    }
    Line() = SetAttribute(Line(), kFileTag, kInfoAttribute, kVerdictDone);
    if (options_.Mode != OperationMode::Delete) RememberPlacedTarget();
    Log(IsMainPass() ? LogCategory::FilesDone : LogCategory::PriorityFilesDone);
    state_.Counters.FilesDone += 1;
    state_.Counters.IntervalFiles += 1;
    TransferResult result = TransferResult::LineDone;
    if (!missing_attributes_.empty()) {
      LogMissingAttributes();
    } else if (options_.Mode == OperationMode::Move && !renamed_) {
      if (const auto target = TargetBelowFolder()) DeleteSourceWhenDurable(state_, ops_, *target);
    }
    if (options_.Mode == OperationMode::Delete && SliceUsedUp()) result = TransferResult::LineDoneSliceUsedUp;
    return CancelCheck(result);
  }

  // The copy is in place and counts as done, but without what its file system refused of its source's
  // attributes: what it keeps none of by design is said once, the rest is the file's own failure. A move
  // keeps the source of either, the one place they are still kept.
  void LogMissingAttributes() {
    NotKept not_kept;
    const std::vector<RefusedAttribute> own = OwnFailures(missing_attributes_, not_kept);
    SayNotKept(state_, ops_, not_kept);
    if (options_.Mode == OperationMode::Move) {
      KeepSourceOfCopy(state_, ops_,
                       std::string(kKeptForAttributesReason) + MissingAttributesText(missing_attributes_));
    } else if (!own.empty()) {
      Log(LogCategory::FilesNotCreated, MissingAttributesText(own));
    }
  }

  // False, and logged, when the source stays.
  bool DeleteSource() {
    return DeleteSourceFile(state_, ops_, Transfer().CurrentSourcePath, state_.Driver.CurrentSourceFolder);
  }

  TransferResult CancelCheck(TransferResult result) {
    DriverState& driver = state_.Driver;
    if (driver.RunState != RunStateValue::Cancel) return result;
    driver.RunState = RunStateValue::Stop;
    driver.Stage = OperationStage::Finish;
    driver.StoppedByCancel = true;
    const TransferState& transfer = Transfer();
    if (options_.Mode == OperationMode::Delete || !transfer.TargetHandle.IsOpen()) return result;
    ops_.StopTimer();
    const bool delete_target = ops_.AskDeleteUnfinishedTarget(transfer.CurrentTargetPath);
    ops_.StartTimer();
    if (delete_target) {
      DeleteUnfinishedTarget(state_, ops_);
    } else {
      KeepUnfinishedTarget(state_, ops_);
    }
    return result;
  }

  EngineState& state_;
  WindowOperations& ops_;
  const TickContext& context_;
  const OperationOptions options_;
  const std::int64_t interval_;
  // The last reading of the slice clock in this call, or the tick's start.
  double last_reading_;
  bool failed_ = false;
  bool identical_ = false;  // the target already holds what the source holds
  // The target was made without copying data: a link, FIFO or device node, one more name of a copy, or
  // the source itself under its new name.
  bool placed_without_data_ = false;
  bool renamed_ = false;
  // The extended attributes of the source that its copy lacks.
  std::vector<RefusedAttribute> missing_attributes_;
};

}  // namespace

TransferResult TransferStep(EngineState& state, WindowOperations& ops, const TickContext& context,
                            TransferMode mode) {
  return TransferRun(state, ops, context).Run(mode);
}

void DeleteUnfinishedTarget(EngineState& state, WindowOperations& ops) {
  TransferState& transfer = state.Transfer;
  if (!transfer.TargetHandle.IsOpen()) return;
  // It never had a name that anything else could have taken meanwhile.
  transfer.TargetHandle.Discard();
  LogEvent(state, ops, LogCategory::UnfinishedFileDeleted, "");
}

void KeepUnfinishedTarget(EngineState& state, WindowOperations& ops) {
  TransferState& transfer = state.Transfer;
  if (!transfer.TargetHandle.IsOpen()) return;
  // A part never takes the place of what has the name, which may be a whole older copy.
  if (!EndTargetAtSize(transfer, state.Counters.FileBytesDone) || !transfer.TargetHandle.PutInPlace(false)) {
    const std::string reason = LastFailureReason();
    transfer.TargetHandle.Discard();
    LogEvent(state, ops, LogCategory::FilesNotCreated, "", reason);
  }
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
