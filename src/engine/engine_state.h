// The engine's shared state: one object that the main window (or the terminal front end) owns for the
// program's lifetime and every engine procedure receives by reference. A test builds a fresh one.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/text_file.h"
#include "engine/block_folders.h"
#include "engine/kernel_copy_range.h"
#include "engine/operation_log.h"
#include "engine/window_ops.h"
#include "job/job_list.h"
#include "job/questions.h"
#include "platform/extended_attributes.h"
#include "platform/file_metadata.h"
#include "platform/file_system.h"
#include "platform/system.h"
#include "platform/unfinished_file.h"

namespace copier {

enum class RunStateValue {
  Empty,    // no operation has run since the program started
  Process,  // an operation runs
  Cancel,   // the user asked the running operation to stop
  Stop,     // the last operation has ended
};

// Counts and times of one operation, behind the status lines.
struct OperationCounters {
  std::int32_t FilesTotal = 0;    // file lines in the job list
  std::int64_t BytesTotal = 0;    // their sizes
  std::int32_t FilesSkipped = 0;  // file lines the operation will not process
  std::int64_t BytesSkipped = 0;
  std::int32_t FilesDone = 0;      // files completed
  std::int64_t BytesDone = 0;      // bytes read or bridged from source files
  std::int64_t FileBytesDone = 0;  // of the current file
  std::int64_t IntervalBytes = 0;  // since IntervalStart
  std::int32_t IntervalFiles = 0;
  DateTime StartTime = 0;      // when the transfer began
  DateTime IntervalStart = 0;  // the last current-speed sample
  // Bytes or files a second at the last sample; nothing before the first.
  std::optional<std::int64_t> CurrentRate;
};

// The stages of an operation, numbered as the program's fault log names them ("Ошибка на этапе 5"). A
// tick runs the current stage and every later one until a stage has to wait for the next tick:
//   Scan      every source block into the job list (ScanFolder)              -> Classify in the same tick
//   Classify  forbidden, then priority files (ClassifyFiles)                  -> Review in the same tick
//   Review    the review window, modal (ShowReview)                           -> Totals, or Finish after
//                                                                                its cancel
//   Totals    skipped totals, questions, counter resets                       -> Transfer in the same tick
//   Transfer  priority pass, then main pass, a slice a tick (TransferSlice)   -> Finish
//   Finish    empty folders, closing line, results (FinishOperation)          stays until the next start
enum class OperationStage {
  None = 0,  // no operation has started since the program did
  Scan = 1,
  Classify = 2,
  Review = 3,
  Totals = 4,
  Transfer = 5,
  Finish = 10,
};

struct DriverState {
  RunStateValue RunState = RunStateValue::Empty;
  OperationStage Stage = OperationStage::None;
  // In stage 2 the marking pass; in stage 5 "файл в первую очередь" for the priority pass, "" for the main.
  std::string CurrentPass;
  LineIndex CurrentLineIndex = 0;
  std::string CurrentSourceFolder;
  std::string CurrentDestinationFolder;
  // Every block's folders, opened when the operation started.
  BlockFolders Folders;
  std::string ResultsFilePath;
  // The user named the results file, which the save then replaces; a dated name is never written over.
  bool ResultsFileChosen = false;
  std::vector<char> TransferBuffer;  // ChunkSize bytes from stage 3 to the finish
  bool CloseRequested = false;
  // The operation ended at the user's cancel.
  bool StoppedByCancel = false;
  // The results file of the last finish could not be written.
  bool ResultsNotSaved = false;
  // The run's numbers, read from the options when the operation starts.
  OptionValues Values = ParseOptionValues(DefaultOptions());
};

// Bytes [Start, End) of a file.
struct ByteRange {
  std::int64_t Start = 0;
  std::int64_t End = 0;
};

// A failed file or folder, as a user needs it to act: which, where, and why.
struct FailureNote {
  std::string_view Category;  // the category's text, from the log's constant table
  std::string Path;           // the source path of the file, or of the folder
  std::string Folder;         // the block's source folder, which the path lies in
  std::string Reason;         // the system's reason, or the program's; may be empty
};

// A file completed with unreadable parts bridged by zero bytes.
struct BridgedFile {
  std::string Path;
  std::string Folder;
  std::vector<ByteRange> ZeroFilled;
};

// A folder the operation made for its targets, and what its source folder had, which it gets at the
// finish, once its content is in place.
struct CreatedFolder {
  std::string Destination;
  std::string Relative;  // below Destination
  std::string SourcePath;
  FileMetadata Source;
  ExtendedAttributes Attributes;
};

// Where a file that has more than one name in the source was copied first, so that its other names
// become names of that copy.
struct FirstCopy {
  std::string Destination;
  std::string Relative;  // below Destination
  // A target found in place, skipped as identical, is a file of its own: the other names of its source
  // are linked to it, and a move that renamed them instead would part them from it.
  bool FoundInPlace = false;
};

// The source of a file that a move copied, deleted once the copy is on the disk and only while its name
// still holds the file that was copied.
struct AwaitingSource {
  std::string Path;
  std::string Folder;              // the block's source folder
  std::string Destination;         // the block's destination folder
  std::string Target;              // the copy, below Destination
  std::uint64_t TargetDevice = 0;  // the file system that must be synced first
  FileMetadata Copied;             // the source as it was opened for the copy
  LineIndex Line = 0;              // its file line
};

// The folder this operation made for the targets now going into it, and the targets named there since.
struct MadeFolder {
  std::string Path;  // empty while the targets go into a folder the operation did not make
  std::unordered_set<std::string> Targets;
};

// The names of the target folder looked at last, by their case-folded form, where the destination folds
// letter case: a copy never takes the place of another name's.
struct TargetSpellings {
  std::string Folder;
  std::unordered_map<std::string, std::string> ByFolded;
};

struct TransferState {
  std::string CurrentSourcePath;
  std::string CurrentTargetPath;
  File SourceHandle;
  UnfinishedFile TargetHandle;
  // Of the open file: whether the kernel refused to move its data itself, so that its chunks go through
  // the buffer, and how much the kernel is asked for at once; and the parts of it that read errors made
  // bridge with zero bytes.
  bool KernelCopyRefused = false;
  KernelCopyRange KernelRange;
  std::vector<ByteRange> ZeroFilled;
  // Of the open file: what its target gets when complete; where the source's data region being copied
  // ends (holes between regions are skipped in the target); whether a hole was skipped.
  std::optional<FileMetadata> SourceMetadata;
  std::int64_t DataEnd = 0;
  bool HolesSkipped = false;
  // The folders the last file was opened in, kept open for the next file of the same folder.
  FolderCache SourceFolders;
  FolderCache TargetFolders;
  std::vector<CreatedFolder> CreatedFolders;
  // How many of them, from the first, have their sources' extended attributes by now; and the source
  // folders whose copies lack some, which a move keeps.
  std::size_t CreatedFoldersWithAttributes = 0;
  std::set<std::string> SourceFoldersKept;
  // By device and inode.
  std::map<std::pair<std::uint64_t, std::uint64_t>, FirstCopy> FirstCopies;
  // The targets this operation has put in place, kept while replacing or skipping identical targets is
  // on: two sources that flattening or numbering give one target name must not replace each other's copy.
  std::unordered_set<std::string> PlacedTargets;
  MadeFolder LastMadeFolder;
  // The source file systems, by device, and destination folders between which a move cannot rename.
  std::set<std::pair<std::uint64_t, std::string>> RenamesAcross;
  // In the order their files were done.
  std::vector<AwaitingSource> AwaitingSync;
  // The lines of the files whose copies are done but whose sources stayed.
  std::vector<LineIndex> SourcesKept;
  // What each destination file system does with names.
  FileSystemWaysCache Ways;
  // The target folders looked through for temporaries that a killed run left.
  std::unordered_set<std::string> SweptFolders;
  TargetSpellings Spellings;
  // The kinds of what a destination does not keep that the log has said this operation.
  NotKept SaidNotKept;
};

// Created empty at every tick and handed to what the tick calls.
struct TickContext {
  // Where the scan's notice refresh and the transfer's time slice count from, on the engine's slice
  // clock; 0 at the start of a tick, so the first comparison always finds the interval passed.
  double TickStart = 0;
  std::unique_ptr<Notice> ScanNotice;
  // The scan of one source block: the lines the block held before the scan, where new lines go, and the
  // folder being scanned relative to the block's source folder.
  LineIndex BlockFirstLine = 0;
  LineIndex BlockEnd = 0;
  LineIndex InsertAt = 0;
  std::string RelativeFolder;
};

// The clock that time slices are measured on, in milliseconds; tests drive one of their own.
using SliceClock = std::function<double()>;

struct EngineState {
  EngineState() = default;
  explicit EngineState(std::string program_folder) : ProgramFolder(std::move(program_folder)) {}

  // Where the settings, the results files and the fault log go, and where relative folders lie
  // (Windows-1251, absolute); named by the front end when it starts.
  std::string ProgramFolder;
  SliceClock Clock = MonotonicMilliseconds;
  LineList JobList;
  LineSizeList LineSizes;
  DriverState Driver;
  TransferState Transfer;
  OperationCounters Counters;
  ReadErrorPolicy ReadErrors;
  QuestionList Questions;
  OperationLog Log;
  LineList ErrorList;
  // Beside the error list, for a front end that names each failure with its reason; emptied with it.
  std::vector<FailureNote> Failures;
  std::vector<BridgedFile> BridgedFiles;
  LineList SettingsLines;
  // Where the settings lines are written; empty for a front end that keeps no settings file.
  std::string SettingsFilePath;
  // The settings file could not be read when it was loaded. Written over, it would lose the pattern lists
  // and everything else the user never saw, so it is left alone for the rest of the run.
  bool SettingsFileUnread = false;
  // The description of the fault being logged.
  std::string FaultText;
};

}  // namespace copier
