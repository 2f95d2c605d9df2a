#include "engine/driver.h"

#include <optional>

#include "common/fault_log.h"
#include "common/formatting.h"
#include "common/saturating.h"
#include "common/strings.h"
#include "engine/classification.h"
#include "engine/finish.h"
#include "engine/operation_log.h"
#include "engine/operation_options.h"
#include "engine/progress.h"
#include "engine/scanner.h"
#include "engine/source_deletion.h"
#include "engine/transfer.h"
#include "job/questions.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"

namespace copier {

namespace {

bool IsRunning(const DriverState& driver) {
  return driver.RunState == RunStateValue::Process || driver.RunState == RunStateValue::Cancel;
}

// The verdict of a line, or a text no verdict test matches for a line that is no file line.
std::string VerdictOf(std::string_view line) {
  return IsFileLine(line) ? GetAttribute(line, kFileTag, kInfoAttribute) : std::string(kNotAFile);
}

std::string& LineAt(EngineState& state, LineIndex index) {
  return state.JobList[static_cast<std::size_t>(index)];
}

bool PastLastLine(const EngineState& state) {
  return state.Driver.CurrentLineIndex >= static_cast<LineIndex>(state.JobList.size());
}

void AskQuestionLine(EngineState& state, WindowOperations& ops, std::string_view line) {
  ops.StopTimer();
  AskQuestion(state.Questions, line, [&ops](std::string_view wording, std::string_view initial) {
    return ops.AskQuestionValue(wording, initial);
  });
  ops.StartTimer();
}

// Stage 1, with the notice that shows its progress.
void ScanStage(EngineState& state, WindowOperations& ops, TickContext& context) {
  context.ScanNotice = ops.OpenScanNotice("Сбор информации о файлах ..."_cpv);
  ScanSourceBlocks(state, ops, context);
  context.ScanNotice.reset();
  state.Driver.Stage = OperationStage::Classify;
}

void ClassifyStage(EngineState& state) {
  ClassifyFiles(state);
  state.Driver.Stage = OperationStage::Review;
}

void ReviewStage(EngineState& state, WindowOperations& ops) {
  ops.StopTimer();
  ops.ShowReview();
  ops.StartTimer();
  state.Driver.TransferBuffer.assign(static_cast<std::size_t>(state.Driver.Values.ChunkSize), '\0');
  if (state.Driver.Stage != OperationStage::Finish) state.Driver.Stage = OperationStage::Totals;
}

void ResetForTransfer(EngineState& state, WindowOperations& ops) {
  DriverState& driver = state.Driver;
  driver.CurrentPass = std::string(kVerdictPriority);
  driver.CurrentLineIndex = 0;
  driver.CurrentSourceFolder.clear();
  driver.CurrentDestinationFolder.clear();
  TransferState& transfer = state.Transfer;
  transfer.CurrentSourcePath.clear();
  transfer.CurrentTargetPath.clear();
  transfer.SourceHandle.Close();
  transfer.TargetHandle.Discard();
  transfer.CreatedFolders.clear();
  transfer.CreatedFoldersWithAttributes = 0;
  transfer.SourceFoldersKept.clear();
  transfer.FirstCopies.clear();
  transfer.PlacedTargets.clear();
  transfer.LastMadeFolder = {};
  transfer.RenamesAcross.clear();
  transfer.AwaitingSync.clear();
  transfer.SourcesKept.clear();
  // A file system may have been mounted anew, or another put in its place, since the last operation.
  transfer.Ways = {};
  transfer.SweptFolders.clear();
  transfer.Spellings = {};
  transfer.SaidNotKept = {};
  OperationCounters& counters = state.Counters;
  counters.BytesDone = 0;
  counters.FileBytesDone = 0;
  counters.StartTime = Now();
  counters.IntervalStart = Now();
  counters.IntervalBytes = 0;
  counters.FilesDone = 0;
  counters.IntervalFiles = 0;
  state.ReadErrors = ops.InitialReadErrorPolicy();
}

void TotalsStage(EngineState& state, WindowOperations& ops, TickContext& context) {
  OperationCounters& counters = state.Counters;
  counters.FilesSkipped = 0;
  counters.BytesSkipped = 0;
  const bool execute_main_list = ops.ExecuteMainList();
  for (std::size_t i = 0; i < state.JobList.size(); ++i) {
    const std::string verdict = VerdictOf(state.JobList[i]);
    const bool skipped = ContainsAny(verdict, {kVerdictForbidden, kVerdictOutOfRange, kVerdictDone}) ||
                         (verdict.empty() && !execute_main_list);
    if (skipped) {
      counters.FilesSkipped += 1;
      const std::int64_t size = i < state.LineSizes.size() ? state.LineSizes[i] : 0;
      counters.BytesSkipped = SaturatingAdd(counters.BytesSkipped, size);
    }
    if (IsQuestionLine(state.JobList[i])) AskQuestionLine(state, ops, state.JobList[i]);
  }
  state.Driver.Stage = OperationStage::Transfer;
  context.TickStart = state.Clock();
  ResetForTransfer(state, ops);
}

// While cancelling no file is started, however soon the cancel came: a delete or a small file would
// otherwise be handled whole before the cancel is looked at. One that arrived during this tick counts at
// once.
bool Cancelling(EngineState& state, WindowOperations& ops) {
  if (state.Driver.RunState == RunStateValue::Process && ops.CancelArrived()) CancelOperation(state, ops);
  return state.Driver.RunState == RunStateValue::Cancel;
}

// Whether the line at CurrentLineIndex is for the current pass to transfer; header lines set the
// block's folders.
bool ExamineLine(EngineState& state) {
  DriverState& driver = state.Driver;
  const std::string& line = LineAt(state, driver.CurrentLineIndex);
  if (IsSourceLine(line)) {
    driver.CurrentSourceFolder =
        NormalisePath(state.Questions, state.ProgramFolder, GetAttribute(line, kSourceTag, kPathAttribute));
    return false;
  }
  if (IsDestinationLine(line)) {
    driver.CurrentDestinationFolder = NormalisePath(state.Questions, state.ProgramFolder,
                                                    GetAttribute(line, kDestinationTag, kPathAttribute));
    return false;
  }
  const std::string verdict = VerdictOf(line);
  if (driver.CurrentPass == kVerdictPriority) return verdict == kVerdictPriority;
  return driver.CurrentPass.empty() && EqualsAny(verdict, {kVerdictMain, kVerdictFailed});
}

// The end of a pass: the main pass follows the priority pass in the next tick, when it is to run.
void EndPass(EngineState& state, WindowOperations& ops) {
  DriverState& driver = state.Driver;
  if (ops.ExecuteMainList() && driver.CurrentPass == kVerdictPriority) {
    driver.CurrentPass.clear();
    driver.CurrentLineIndex = 0;
  } else {
    driver.Stage = OperationStage::Finish;
  }
}

// How a time slice of the transfer ended.
enum class SliceEnd {
  SliceUsedUp,  // the rest waits for the next tick
  PassEnded,    // past the last line of the pass
  Cancelled,    // past the last line after a cancel
  Stopped,      // a cancel stopped the operation in the middle of a file
};

// After a line: how the slice ends, or nothing when it goes on with the next line.
std::optional<SliceEnd> AfterLine(EngineState& state, WindowOperations& ops, const TickContext& context,
                                  TransferResult result) {
  DriverState& driver = state.Driver;
  if (result == TransferResult::SliceUsedUp) return SliceEnd::SliceUsedUp;
  driver.CurrentLineIndex += 1;
  if (driver.RunState == RunStateValue::Stop) return SliceEnd::Stopped;
  if (result == TransferResult::LineDoneSliceUsedUp) return SliceEnd::SliceUsedUp;
  if (driver.RunState == RunStateValue::Cancel) {
    // Lines left after a cancel are walked within the slice, not one a tick: a long rest of the list
    // would otherwise take minutes to cancel.
    if (PastLastLine(state)) return SliceEnd::Cancelled;
    if (SliceUsedUp(state, context, UpdateInterval(ops.Options()))) return SliceEnd::SliceUsedUp;
    return std::nullopt;
  }
  if (PastLastLine(state)) return SliceEnd::PassEnded;
  return std::nullopt;
}

// Goes on with the open file, then from line to line as long as the lines need no more of the slice.
SliceEnd TransferSlice(EngineState& state, WindowOperations& ops, const TickContext& context) {
  std::optional<SliceEnd> end;
  if (state.Transfer.SourceHandle.IsOpen() && state.Transfer.TargetHandle.IsOpen()) {
    end = AfterLine(state, ops, context, TransferStep(state, ops, context, TransferMode::Continue));
  } else if (PastLastLine(state)) {
    end = AfterLine(state, ops, context, TransferResult::LineDone);
  }
  while (!end) {
    const bool transfers = ExamineLine(state) && !Cancelling(state, ops);
    end = AfterLine(
        state, ops, context,
        transfers ? TransferStep(state, ops, context, TransferMode::Start) : TransferResult::LineDone);
  }
  return *end;
}

// One time slice of the transfer; whether the operation goes on to its finish in this tick.
bool TransferStage(EngineState& state, WindowOperations& ops, TickContext& context) {
  context.TickStart = state.Clock();
  switch (TransferSlice(state, ops, context)) {
    case SliceEnd::SliceUsedUp:
    case SliceEnd::Stopped:
      break;
    case SliceEnd::PassEnded:
      EndPass(state, ops);
      break;
    case SliceEnd::Cancelled:
      state.Driver.Stage = OperationStage::Finish;
      break;
  }
  DeleteSourcesOfDurableCopies(state, ops);
  ShowProgress(state, ops);
  return state.Driver.Stage == OperationStage::Finish;
}

// Runs the current stage; whether the next one runs in the same tick. Each stage that hands over moves
// the stage forward, so a tick ends at the finish at the latest.
bool RunStage(EngineState& state, WindowOperations& ops, TickContext& context) {
  switch (state.Driver.Stage) {
    case OperationStage::Scan:
      ScanStage(state, ops, context);
      return true;
    case OperationStage::Classify:
      ClassifyStage(state);
      return true;
    case OperationStage::Review:
      ReviewStage(state, ops);
      return true;
    case OperationStage::Totals:
      TotalsStage(state, ops, context);
      return true;
    case OperationStage::Transfer:
      return TransferStage(state, ops, context);
    case OperationStage::Finish:
      FinishOperation(state, ops, context);
      return false;
    case OperationStage::None:
      return false;
  }
  return false;
}

void TickSteps(EngineState& state, WindowOperations& ops, TickContext& context) {
  if (state.Driver.RunState == RunStateValue::Empty) ops.ClearProgress();
  if (IsRunning(state.Driver)) {
    while (RunStage(state, ops, context)) {
    }
  }
  if (state.Driver.CloseRequested) CancelOperation(state, ops);
}

}  // namespace

void Tick(EngineState& state, WindowOperations& ops) {
  TickContext context;
  // The engine reports failures as values; what still escapes is a fault of the program itself. It
  // ends the tick without a word to the user, and the next tick tries the same stage again.
  try {
    TickSteps(state, ops, context);
  } catch (...) {
    state.FaultText = "procedure TForm1.Timer1Timer: Ошибка на этапе "_cp +
                      std::to_string(static_cast<int>(state.Driver.Stage));
    // Without a program folder there is no log: its path would lie at the root.
    if (!state.ProgramFolder.empty())
      LogProgramFault(ProgramErrorLogPath(state.ProgramFolder), state.FaultText);
  }
}

void CancelOperation(EngineState& state, WindowOperations& ops) {
  RunStateValue& run_state = state.Driver.RunState;
  if (run_state == RunStateValue::Empty || run_state == RunStateValue::Stop) {
    ops.CloseMainWindow();
  } else if (run_state == RunStateValue::Process) {
    run_state = RunStateValue::Cancel;
  }
}

bool RequestClose(EngineState& state) {
  if (state.Driver.CloseRequested) return true;
  state.Driver.CloseRequested = true;
  return false;
}

}  // namespace copier
