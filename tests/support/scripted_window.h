// Window operations for tests: records every call, keeps what the windows would show, and answers the
// dialogs from queues that the test fills. An unexpected question (an empty queue) fails the test.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/window_ops.h"

namespace copier::test {

class ScriptedWindow : public WindowOperations {
 public:
  struct AskedValue {
    std::string wording, initial;
  };
  struct NoticeRecord {
    std::vector<std::string> texts;  // the opening text, then every SetText
    bool open = true;
  };

  // What the main window shows; tests change it between and during operations.
  OperationOptions options;
  bool operation_running = false;  // between ShowOperationRunning and ShowOperationEnded
  bool timer_running = true;
  std::vector<std::string> log_panel;
  // The categories of the last ShowOperationEnded.
  std::vector<std::string> error_categories;
  // The lines of the last snapshot (none shown: all empty), and the snapshot itself.
  std::array<std::string, kStatusLineCount> status_lines;
  std::optional<ProgressSnapshot> progress;
  bool execute_main_list = true;
  std::vector<NoticeRecord> notices;
  // A cancel that arrives while a tick runs, as a terminal's signal does.
  bool cancel_arrived = false;

  // Answers, consumed in order.
  std::deque<std::string> value_answers;
  std::deque<bool> rescan_answers;
  std::deque<bool> delete_unfinished_answers;
  std::deque<ReadErrorPolicy> read_error_answers;
  // Stands in for the review window's choice; runs with the timer stopped.
  std::function<void()> review_action;

  // What was asked and shown.
  std::vector<AskedValue> asked_values;
  std::vector<std::string> unfinished_targets;  // AskDeleteUnfinishedTarget's paths
  int rescan_questions = 0;
  std::vector<std::string> refusals;
  std::vector<std::string> read_error_paths;
  int review_count = 0;
  int close_requests = 0;

  OperationOptions Options() override { return options; }
  void TurnSaveResultsOff() override { options.SaveResults = false; }
  void ShowOperationRunning() override { operation_running = true; }
  void ShowOperationEnded(const std::vector<std::string_view>& categories) override;
  void ClearLogPanel() override { log_panel.clear(); }
  void AppendToLogPanel(std::string_view text) override;
  void ShowProgress(const ProgressSnapshot& snapshot) override;
  void ClearProgress() override;
  void StopTimer() override { timer_running = false; }
  void StartTimer() override { timer_running = true; }
  void CloseMainWindow() override { ++close_requests; }
  bool CancelArrived() override { return cancel_arrived; }

  void ShowReview() override;
  bool ExecuteMainList() override { return execute_main_list; }

  ReadErrorPolicy AskReadError(std::string_view source_path) override;
  ReadErrorPolicy InitialReadErrorPolicy() override { return ReadErrorPolicy{}; }
  bool AskDeleteUnfinishedTarget(std::string_view target_path) override;
  bool AskRescanJobFolders() override;
  std::string AskQuestionValue(std::string_view wording, std::string_view initial) override;
  void ShowRefusal(std::string_view reason) override { refusals.emplace_back(reason); }

  std::unique_ptr<Notice> OpenScanNotice(std::string_view text) override;

  std::string StatusText(StatusLine line) const { return status_lines[static_cast<std::size_t>(line)]; }
};

}  // namespace copier::test
