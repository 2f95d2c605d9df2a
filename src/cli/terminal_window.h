// The window operations for a terminal: the log goes to standard output as it grows, a compact progress
// line stays in place on standard error when that is a terminal, and every question a window would ask is
// answered from the command line, else as the window's default button would.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "cli/progress_display.h"
#include "engine/engine_state.h"
#include "engine/review.h"
#include "engine/window_ops.h"

namespace copier::cli {

class TerminalWindow : public WindowOperations {
 public:
  TerminalWindow(EngineState& state, CommandLine line, bool terminal);

  // Whether the program was asked to close, as the cancel button does while no operation runs.
  bool CloseAsked() const { return close_asked_; }
  // The progress line, redrawn at most a few times a second.
  void RefreshProgress();
  // The final status lines, after the log, with a word on a main list left undone.
  void PrintStatusLines();
  // What failed and what holds zeros, on standard error, quiet or not.
  void PrintFailureList();
  bool DryRunShown() const { return dry_run_shown_; }
  // A job file's start turns saving results off, so that they never replace the job file; with a
  // results file of its own the run saves them after all.
  void KeepSavingResults() { line_.options.SaveResults = true; }
  // The count of interrupts the program has caught; any one of them is a cancel.
  void WatchInterrupts(const std::atomic<int>& interrupts) { interrupts_ = &interrupts; }
  bool CancelArrived() override { return interrupts_ != nullptr && interrupts_->load() > 0; }
  // What a cancel does with the partly written file: --delete-partial (the default) or --keep-partial.
  bool DeletesPartialTarget() const { return line_.delete_partial; }

  OperationOptions Options() override { return line_.options; }
  void SetOptionsEnabled(bool) override {}
  void ApplyNumberingRule() override {}
  void TurnSaveResultsOff() override { line_.options.SaveResults = false; }
  void ClearLogPanel() override {}
  void AppendToLogPanel(std::string_view text) override;
  void SetLogTitle(std::string_view) override {}
  void ClearErrorSelector() override {}
  void AddErrorSelectorItem(std::string_view) override { ++error_categories_; }
  int ErrorSelectorItemCount() override { return error_categories_; }
  void ClearErrorSelectorText() override {}
  void SetErrorSelectorVisible(bool) override {}
  void SetStatusLine(StatusLine line, std::string_view text) override;
  int ProgressBarWidth() override { return 400; }
  void DrawProgressBar(int) override {}
  void EraseProgressBar() override {}
  // The current-file line is fitted to as many characters as the window's 410 pixels hold.
  int TextWidth(std::string_view text) override { return static_cast<int>(text.size()) * 7; }
  ScreenPoint WindowPosition() override { return {}; }
  void StopTimer() override {}
  void StartTimer() override {}
  void CloseMainWindow() override { close_asked_ = true; }

  void ShowReview() override;
  bool ExecuteMainList() override { return execute_main_list_; }

  ReadErrorPolicy ShowReadErrorWindow(std::string_view source_path) override;
  ReadErrorPolicy ResetReadErrorWindow() override { return ReadErrorPolicy{}; }

  int MessageDialog(std::string_view title, std::string_view text, std::string_view button1,
                    std::string_view button2, std::string_view button3, int kind) override;
  void ShowMessageText(std::string_view title, std::string_view text) override;
  std::string AskValue(std::string_view title, std::string_view prompt, std::string_view initial,
                       std::string_view edit_mask, char password_character) override;

  std::unique_ptr<Notice> OpenNotice(std::string_view text, const NoticeStyle& style) override;

 private:
  // A remark of the terminal's own on standard error, unless quiet.
  void Remark(std::string_view utf8);
  // An error is shown even when quiet.
  void ErrorRemark(std::string_view utf8);

  EngineState& state_;
  CommandLine line_;
  ProgressDisplay progress_;
  const std::atomic<int>* interrupts_ = nullptr;
  bool execute_main_list_ = true;
  ListTotal main_list_;  // the files of the main list, at the review
  ListTotal left_out_;   // the files the patterns or the size range leave out
  // After a dry run's lists nothing more goes to the log: the operation only ends.
  bool dry_run_shown_ = false;
  bool close_asked_ = false;
  int error_categories_ = 0;
  std::string status_lines_[12];
};

}  // namespace copier::cli
