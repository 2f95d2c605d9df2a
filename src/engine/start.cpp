#include "engine/start.h"

#include "common/formatting.h"
#include "common/paths.h"
#include "engine/block_folders.h"
#include "engine/operation_log.h"
#include "engine/settings_file.h"
#include "job/questions.h"
#include "platform/cp1251.h"

namespace copier {

namespace {

// "\yyyy mm dd - hh nn ss.txt" in the program's folder, for the time of the start.
std::string DatedResultsPath(const std::string& program_folder) {
  const CalendarTime t = ToCalendar(Now());
  return program_folder + "\\" + ZeroPadded(t.year, 4) + " " + ZeroPadded(t.month, 2) + " " +
         ZeroPadded(t.day, 2) + " - " + ZeroPadded(t.hour, 2) + " " + ZeroPadded(t.minute, 2) + " " +
         ZeroPadded(t.second, 2) + ".txt";
}

bool Refuse(WindowOperations& ops, const std::optional<std::string>& problem) {
  if (!problem) return false;
  ops.ShowRefusal(*problem);
  return true;
}

}  // namespace

bool StartOperation(EngineState& state, WindowOperations& ops) {
  const OperationOptions options = ops.Options();
  if (Refuse(ops, OptionsProblem(options, state.ProgramFolder))) return false;
  const LineList block = {SourceLine(options.SourceFolder), DestinationLine(options.DestinationFolder)};
  BlockFolders folders = BlockFolders::Open(block, state.Questions, state.ProgramFolder);
  if (Refuse(ops, folders.Problem(options.Mode))) return false;
  PrepareOperation(state, ops);
  state.Driver.Folders = std::move(folders);
  state.Driver.ResultsFilePath = DatedResultsPath(state.ProgramFolder);
  state.JobList.insert(state.JobList.end(), block.begin(), block.end());
  return true;
}

bool StartFromJobFile(EngineState& state, WindowOperations& ops, std::string_view path) {
  if (Refuse(ops, ChunkSizeProblem(ops.Options()))) return false;
  if (Refuse(ops, NumberSeparatorProblem(ops.Options()))) return false;
  // Read before anything changes: a file that cannot be read would otherwise run as an empty job and
  // report success.
  LineList lines;
  if (!LoadTextFile(lines, path)) {
    ops.ShowRefusal("Невозможно прочитать файл: "_cp + std::string(path));
    return false;
  }
  DecodeJobFileLines(lines);
  // Without a source line nothing would be done, and the run would still report success.
  if (FindLineForward(LineKind::Source, lines, 0) == static_cast<LineIndex>(lines.size())) {
    ops.ShowRefusal("В файле нет ни одной исходной папки: "_cp + std::string(path));
    return false;
  }
  // The folders are known once the questions are answered, and are checked before anything changes.
  ops.StopTimer();
  QuestionList questions;
  for (const std::string& line : lines) {
    if (!IsQuestionLine(line)) continue;
    AskQuestion(questions, line, [&ops](std::string_view wording, std::string_view initial) {
      return ops.AskQuestionValue(wording, initial);
    });
  }
  BlockFolders folders = BlockFolders::Open(lines, questions, state.ProgramFolder);
  if (Refuse(ops, folders.Problem(ops.Options().Mode))) {
    ops.StartTimer();
    return false;
  }
  // The results of a run from a job file are never written over that file.
  ops.TurnSaveResultsOff();
  PrepareOperation(state, ops);
  state.Driver.Folders = std::move(folders);
  state.Driver.ResultsFilePath = path;
  state.JobList = std::move(lines);
  state.Questions = std::move(questions);
  if (!ops.AskRescanJobFolders()) state.Driver.Stage = OperationStage::Review;
  ops.StartTimer();
  return true;
}

void PrepareOperation(EngineState& state, WindowOperations& ops) {
  const OperationOptions options = ops.Options();
  const bool settings_saved = SaveSettings(state, options);
  ops.ShowOperationRunning();
  DriverState& driver = state.Driver;
  driver.RunState = RunStateValue::Process;
  driver.StoppedByCancel = false;
  driver.ResultsFileChosen = false;
  driver.Values = ParseOptionValues(options);
  // Every count and time belongs to one operation: a run cancelled in the review would otherwise show the
  // previous run's start and a forecast drawn from it.
  state.Counters = OperationCounters{};
  driver.Stage = OperationStage::Scan;
  state.JobList.clear();
  // Emptied here rather than when the transfer begins: the scan reports the folders it cannot list.
  state.ErrorList.clear();
  state.Failures.clear();
  state.BridgedFiles.clear();
  ClearLog(state, ops);
  AppendToLog(state, ops, "Сбор информации о файлах ..."_cpv);
  if (!settings_saved) AppendToLog(state, ops, "Настройки не сохранены в файл: "_cp + state.SettingsFilePath);
}

}  // namespace copier
