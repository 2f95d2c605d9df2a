#include "engine/driver.h"

#include "common/fault_log.h"
#include "common/formatting.h"
#include "common/saturating.h"
#include "common/strings.h"
#include "engine/classification.h"
#include "engine/finish.h"
#include "engine/operation_log.h"
#include "engine/progress.h"
#include "engine/scanner.h"
#include "engine/transfer.h"
#include "job/questions.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"

namespace copier {

namespace {

constexpr StatusLine kStatusLines[] = {
    StatusLine::Label3,  StatusLine::Label4,  StatusLine::Label5,  StatusLine::Label6,
    StatusLine::Label7,  StatusLine::Label8,  StatusLine::Label9,  StatusLine::Label10,
    StatusLine::Label11, StatusLine::Label12, StatusLine::Label13, StatusLine::Label14,
};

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
  AskQuestion(state.Questions, line, [&ops](std::string_view prompt, std::string_view initial) {
    return ops.AskValue("", prompt, initial, "", '\0');
  });
  ops.StartTimer();
}

// Stage 1, with the notice that shows its progress.
void ScanStage(EngineState& state, WindowOperations& ops, TickContext& context) {
  const ScreenPoint window = ops.WindowPosition();
  const NoticeStyle style{{window.left + 3, window.top + 29}, {0, 255, 0}, {0, 0, 255}, 8, 4};
  context.ScanNotice = ops.OpenNotice("Сбор информации о файлах ..."_cpv, style);
  ScanSourceBlocks(state, ops, context);
  context.ScanNotice.reset();
  state.Driver.Stage = kStageClassify;
}

void ClassifyStage(EngineState& state) {
  ClassifyFiles(state);
  state.Driver.Stage = kStageReview;
}

void ReviewStage(EngineState& state, WindowOperations& ops) {
  ops.StopTimer();
  ops.ShowReview();
  ops.StartTimer();
  state.Driver.TransferBuffer.assign(static_cast<std::size_t>(state.Driver.ChunkSize), '\0');
  if (state.Driver.Stage != kStageFinish) state.Driver.Stage = kStageTotals;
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
  transfer.FirstCopies.clear();
  transfer.Looks = {};
  OperationCounters& counters = state.Counters;
  counters.BytesDone = 0;
  counters.FileBytesDone = 0;
  counters.StartTime = Now();
  counters.IntervalStart = Now();
  counters.IntervalBytes = 0;
  counters.FilesDone = 0;
  counters.IntervalFiles = 0;
  state.ReadErrors = ops.ResetReadErrorWindow();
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
  state.Driver.Stage = kStageTransfer;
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
        NormalisePath(state.Questions, GetAttribute(line, kSourceTag, kPathAttribute));
    return false;
  }
  if (IsDestinationLine(line)) {
    driver.CurrentDestinationFolder =
        NormalisePath(state.Questions, GetAttribute(line, kDestinationTag, kPathAttribute));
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
    driver.Stage = kStageFinish;
  }
}

// Stage 5: one time slice. A tick goes from line to line as long as the lines need no more of it;
// a transfer that uses up the slice ends the tick.
void TransferStage(EngineState& state, WindowOperations& ops, TickContext& context) {
  DriverState& driver = state.Driver;
  context.TickStart = state.Clock();
  TransferResult result = TransferResult::LineDone;
  bool examine = true;
  if (state.Transfer.SourceHandle.IsOpen() && state.Transfer.TargetHandle.IsOpen()) {
    result = TransferStep(state, ops, context, TransferMode::Continue);
    examine = false;
  } else if (PastLastLine(state)) {
    examine = false;
  }
  while (true) {
    if (examine) {
      result = TransferResult::LineDone;
      if (ExamineLine(state) && !Cancelling(state, ops))
        result = TransferStep(state, ops, context, TransferMode::Start);
    }
    examine = true;
    if (result == TransferResult::SliceUsedUp) break;
    driver.CurrentLineIndex += 1;
    if (result == TransferResult::LineDoneSliceUsedUp || driver.RunState == RunStateValue::Stop) break;
    if (driver.RunState == RunStateValue::Cancel) {
      // Lines left after a cancel are walked within the slice, not one a tick: a long rest of the list
      // would otherwise take minutes to cancel.
      if (PastLastLine(state)) {
        driver.Stage = kStageFinish;
        break;
      }
      if (SliceUsedUp(state, context, ParseInteger(ops.Options().UpdateInterval))) break;
      continue;
    }
    if (!PastLastLine(state)) continue;
    EndPass(state, ops);
    break;
  }
  ShowProgress(state, ops);
  if (driver.Stage > kStageTransfer) driver.Stage = kStageFinish;
}

void RunStages(EngineState& state, WindowOperations& ops, TickContext& context) {
  DriverState& driver = state.Driver;
  if (driver.Stage == kStageScan) ScanStage(state, ops, context);
  if (driver.Stage == kStageClassify) ClassifyStage(state);
  if (driver.Stage == kStageReview) ReviewStage(state, ops);
  if (driver.Stage == kStageTotals) TotalsStage(state, ops, context);
  if (driver.Stage == kStageTransfer) TransferStage(state, ops, context);
  if (driver.Stage == kStageFinish) FinishOperation(state, ops, context);
}

void TickSteps(EngineState& state, WindowOperations& ops, TickContext& context) {
  if (state.Driver.RunState == RunStateValue::Empty) {
    for (const StatusLine line : kStatusLines)
      ops.SetStatusLine(line, "");
  }
  if (IsRunning(state.Driver)) RunStages(state, ops, context);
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
    state.FaultText =
        "procedure TForm1.Timer1Timer: Ошибка на этапе "_cp + std::to_string(state.Driver.Stage);
    LogProgramFault(state.ProgramErrorLogPath, state.FaultText);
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
