#include "engine/finish.h"

#include <optional>
#include <string>
#include <vector>

#include "common/paths.h"
#include "common/text_file.h"
#include "engine/created_folders.h"
#include "engine/log_event.h"
#include "engine/operation_log.h"
#include "engine/progress.h"
#include "engine/source_deletion.h"
#include "engine/transfer.h"
#include "job/questions.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"

namespace copier {

namespace {

// For every line, the index of the nearest line of the kind above it, or -1: the backward searches of the
// empty-folder pass, found in one walk instead of one search per line.
std::vector<LineIndex> NearestAbove(const LineList& lines, LineKind kind) {
  std::vector<LineIndex> nearest(lines.size(), -1);
  LineIndex last = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    nearest[i] = last;
    if (KindOfLine(lines[i]) == kind) last = static_cast<LineIndex>(i);
  }
  return nearest;
}

std::string FolderOfHeader(const EngineState& state, LineIndex header, std::string_view tag) {
  const std::string path =
      header < 0 ? std::string()
                 : GetAttribute(state.JobList[static_cast<std::size_t>(header)], tag, kPathAttribute);
  return NormalisePath(state.Questions, state.ProgramFolder, path);
}

// The folder of the header last asked for: a Delete has no destination header, so its folder would be
// asked for again at every line of the pass.
class HeaderFolder {
 public:
  explicit HeaderFolder(std::string_view tag) : tag_(tag) {}

  const std::string& Of(const EngineState& state, LineIndex header) {
    if (header_ != header) {
      folder_ = FolderOfHeader(state, header, tag_);
      header_ = header;
    }
    return folder_;
  }

 private:
  std::string_view tag_;
  std::optional<LineIndex> header_;
  std::string folder_;
};

// The job's folders rebuilt under the destination; a folder line that would climb out of it is refused.
void CreateEmptyFolder(EngineState& state, WindowOperations& ops, std::string_view relative) {
  DriverState& driver = state.Driver;
  const std::string path =
      NormalisePath(state.Questions, state.ProgramFolder,
                    driver.CurrentDestinationFolder + "\\" + FileNamePart(driver.CurrentSourceFolder) +
                        std::string(relative));
  const std::string source = driver.CurrentSourceFolder + std::string(relative);
  const auto below = PathBelowFolder(path, driver.CurrentDestinationFolder);
  if (!below) return LogFolderNotCreated(state, ops, path, source, kOutsideFolderReason);
  const FolderCreation created = CreateTargetFolders(state, *below, source);
  if (created == FolderCreation::Existed) return;
  if (created == FolderCreation::Created) return LogEvent(state, ops, LogCategory::EmptyFoldersCreated, path);
  LogFolderNotCreated(state, ops, path, source, LastFailureReason());
}

// Only an empty folder goes, and one already gone (a move's results file run again) is as good as removed;
// a folder line that would climb out of the source folder is refused.
void RemoveEmptyFolder(EngineState& state, WindowOperations& ops, std::string_view relative) {
  const std::string& source = state.Driver.CurrentSourceFolder;
  const std::string path = source + std::string(relative);
  const auto below = PathBelowFolder(path, source);
  if (source.empty() || (!relative.empty() && !below)) {
    return LogEvent(state, ops, LogCategory::FoldersNotRemoved, path, kOutsideFolderReason);
  }
  // Its copy lacks some of its attributes, which the log has said already.
  if (state.Transfer.SourceFoldersKept.contains(path)) return;
  NamedFolder& folder = state.Driver.Folders.Of(source);
  const FolderRemoval removal =
      relative.empty() ? folder.RemoveIfEmpty() : RemoveFolder(PathBelow{folder, *below});
  if (removal == FolderRemoval::Gone) return;
  if (removal == FolderRemoval::Removed) return LogEvent(state, ops, LogCategory::EmptyFoldersRemoved, path);
  LogEvent(state, ops, LogCategory::FoldersNotRemoved, path, LastFailureReason());
}

// From the last line up, so that sub-folders go before their parents; in Move mode every folder is made
// at the destination before its source goes.
void EmptyFolderPass(EngineState& state, WindowOperations& ops, OperationMode mode) {
  const std::vector<LineIndex> sources = NearestAbove(state.JobList, LineKind::Source);
  const std::vector<LineIndex> destinations = NearestAbove(state.JobList, LineKind::Destination);
  DriverState& driver = state.Driver;
  driver.CurrentSourceFolder.clear();
  driver.CurrentDestinationFolder.clear();
  HeaderFolder source_folder(kSourceTag);
  HeaderFolder destination_folder(kDestinationTag);
  for (std::size_t i = state.JobList.size(); i-- > 0;) {
    const std::string& line = state.JobList[i];
    if (driver.CurrentSourceFolder.empty() || IsSourceLine(line)) {
      driver.CurrentSourceFolder = source_folder.Of(state, sources[i]);
    }
    if (driver.CurrentDestinationFolder.empty() || IsDestinationLine(line)) {
      driver.CurrentDestinationFolder = destination_folder.Of(state, destinations[i]);
    }
    if (!IsFolderLine(line)) continue;
    const std::string relative = GetAttribute(line, kFolderTag, kPathAttribute);
    if (mode != OperationMode::Delete) {
      CreateEmptyFolder(state, ops, relative);
      GiveCreatedFoldersTheirAttributes(state, ops, mode);
    }
    if (mode != OperationMode::Copy) RemoveEmptyFolder(state, ops, relative);
  }
}

// An operation the user cancelled says so, also when the transfer stopped it: "completed successfully"
// after a cancel would claim files were handled that never were. Failures before the cancel are shown all
// the same, so that the user can list them. Nor is a copy whose unreadable parts hold zeros a success,
// though the user let them be filled: the log says how many files are damaged so.
void AppendClosingLine(EngineState& state, WindowOperations& ops, bool failures) {
  if (state.Driver.StoppedByCancel) {
    AppendToLog(state, ops, "\r\nОперация отменена пользователем!"_cpv);
  } else if (failures || !state.BridgedFiles.empty()) {
    AppendToLog(state, ops, "\r\nОперация завершена с ошибками!"_cpv);
  } else {
    AppendToLog(state, ops, "\r\nОперация завершена успешно!"_cpv);
  }
  if (!state.BridgedFiles.empty()) {
    AppendToLog(state, ops,
                "Количество файлов с нечитаемыми местами, заполненными нулями: "_cp +
                    std::to_string(state.BridgedFiles.size()));
  }
}

// The dated name, or when another run has taken it (two runs in one second) the same with " (2)",
// " (3)" ... before its extension: a run never writes over the results of another.
bool SaveUnderNewDatedName(EngineState& state) {
  constexpr int kMostRunsInOneSecond = 1000;
  std::string& path = state.Driver.ResultsFilePath;
  const std::string dated = path;
  const std::size_t extension = dated.ends_with(".txt") ? dated.size() - 4 : dated.size();
  for (int number = 1; number <= kMostRunsInOneSecond; ++number) {
    if (number > 1) {
      path = dated.substr(0, extension) + " (" + std::to_string(number) + ")" + dated.substr(extension);
    }
    if (AttributesOf(path)) continue;
    if (SaveNewTextFile(state.JobList, path)) return true;
    if (!AttributesOf(path)) return false;  // not taken meanwhile: it cannot be written at all
  }
  return false;
}

// A results file that cannot be written is said so in the log, not lost without a word.
void SaveResultsFile(EngineState& state, WindowOperations& ops) {
  DriverState& driver = state.Driver;
  driver.ResultsNotSaved = driver.ResultsFileChosen ? !SaveTextFile(state.JobList, driver.ResultsFilePath)
                                                    : !SaveUnderNewDatedName(state);
  if (driver.ResultsNotSaved) {
    AppendToLog(state, ops, "Не удалось сохранить результаты в файл: "_cp + driver.ResultsFilePath);
  }
}

}  // namespace

void FinishOperation(EngineState& state, WindowOperations& ops, const TickContext& context) {
  DriverState& driver = state.Driver;
  const OperationOptions options = ops.Options();
  // Before the emptied source folders are looked at.
  DeleteLastSourcesOfDurableCopies(state, ops);
  GiveCreatedFoldersTheirAttributes(state, ops, options.Mode);
  if (options.EmptyFolders && driver.RunState == RunStateValue::Process)
    EmptyFolderPass(state, ops, options.Mode);
  if (state.Transfer.SourceHandle.IsOpen() || state.Transfer.TargetHandle.IsOpen()) {
    TransferStep(state, ops, context, TransferMode::CloseOnly);
  }
  GiveCreatedFoldersTheirSources(state);
  std::vector<char>().swap(driver.TransferBuffer);
  if (driver.RunState == RunStateValue::Cancel) driver.StoppedByCancel = true;
  const std::vector<std::string_view> categories = CategoriesWithErrors(state.ErrorList);
  ops.ShowOperationEnded(categories);
  AppendClosingLine(state, ops, !categories.empty());
  driver.RunState = RunStateValue::Stop;
  ShowProgress(state, ops);
  driver.ResultsNotSaved = false;
  // A cancel in the review empties the job: there is nothing to report, and a job file just saved under
  // the results name would be emptied.
  if (ops.Options().SaveResults && !state.JobList.empty()) SaveResultsFile(state, ops);
}

}  // namespace copier
