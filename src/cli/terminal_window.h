// The window operations for a terminal: the log goes to standard output as it grows, a compact progress
// line stays in place on standard error when that is a terminal, and every question a window would ask is
// answered from the command line, else as the window's default button would.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/progress_display.h"
#include "engine/engine_state.h"
#include "engine/review.h"
#include "engine/status_lines.h"
#include "engine/window_ops.h"
#include "platform/stop_requests.h"

namespace copier::cli {

class TerminalWindow : public WindowOperations {
 public:
  TerminalWindow(EngineState& state, CommandLine line, bool terminal);

  // Whether the program was asked to close, as the cancel button does while no operation runs.
  bool CloseAsked() const { return close_asked_; }
  // The progress line, redrawn at most a few times a second.
  void RefreshProgress();
  // The final status lines, after the log, with a word on a main list left undone; and on standard
  // error, quiet or not, the count of files left out.
  void PrintStatusLines();
  // What failed and what holds zeros, on standard error, quiet or not.
  void PrintFailureList();
  bool DryRunShown() const { return dry_run_shown_; }
  // A job file's start turns saving results off, so that they never replace the job file; with a
  // results file of its own the run saves them after all.
  void KeepSavingResults() { line_.options.SaveResults = true; }
  // Any request to stop the program is a cancel.
  bool CancelArrived() override { return StopRequests() > 0; }
  // What a cancel does with the partly written file: --delete-partial (the default) or --keep-partial.
  bool DeletesPartialTarget() const { return line_.delete_partial; }

  OperationOptions Options() override { return line_.options; }
  void TurnSaveResultsOff() override { line_.options.SaveResults = false; }
  void ShowOperationRunning() override {}
  void ShowOperationEnded(const std::vector<std::string_view>&) override {}
  void ClearLogPanel() override {}
  void AppendToLogPanel(std::string_view text) override;
  void ShowProgress(const ProgressSnapshot& progress) override { status_lines_ = StatusLinesOf(progress); }
  void ClearProgress() override { status_lines_ = {}; }
  void StopTimer() override {}
  void StartTimer() override {}
  void CloseMainWindow() override { close_asked_ = true; }

  void ShowReview() override;
  bool ExecuteMainList() override { return execute_main_list_; }

  ReadErrorPolicy AskReadError(std::string_view source_path) override;
  ReadErrorPolicy InitialReadErrorPolicy() override { return ReadErrorPolicy{}; }
  bool AskDeleteUnfinishedTarget(std::string_view target_path) override;
  bool AskRescanJobFolders() override;
  std::string AskQuestionValue(std::string_view wording, std::string_view initial) override;
  void ShowRefusal(std::string_view reason) override;

  std::unique_ptr<Notice> OpenScanNotice(std::string_view text) override;

 private:
  // A remark of the terminal's own on standard error, unless quiet.
  void Remark(std::string_view utf8);
  // An error is shown even when quiet.
  void ErrorRemark(std::string_view utf8);

  EngineState& state_;
  CommandLine line_;
  ProgressDisplay progress_;
  bool execute_main_list_ = true;
  ListTotal main_list_;  // the files of the main list, at the review
  ListTotal left_out_;   // the files the patterns or the size range leave out
  // After a dry run's lists nothing more goes to the log: the operation only ends.
  bool dry_run_shown_ = false;
  bool close_asked_ = false;
  std::array<std::string, kStatusLineCount> status_lines_;
};

}  // namespace copier::cli
