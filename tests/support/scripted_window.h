// Window operations for tests: records every call, keeps what the windows would show, and answers the
// dialogs from queues that the test fills. An unexpected question (an empty queue) fails the test.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/window_ops.h"

namespace copier::test {

class ScriptedWindow : public WindowOperations {
 public:
  struct AskedValue {
    std::string title, prompt, initial;
  };
  struct ShownMessage {
    std::string title, text;
  };
  struct NoticeRecord {
    std::vector<std::string> texts;  // the opening text, then every SetText
    NoticeStyle style;
    bool open = true;
  };

  // What the main window shows; tests change it between and during operations.
  OperationOptions options;
  bool options_enabled = true;
  bool timer_running = true;
  std::vector<std::string> log_panel;
  std::string log_title;
  std::vector<std::string> error_selector_items;
  bool error_selector_visible = false;
  std::map<StatusLine, std::string> status_lines;
  int progress_bar_width = 400;
  int progress_bar_length = -1;  // -1: no bar drawn
  int pixels_per_character = 7;
  ScreenPoint window_position{100, 200};
  bool execute_main_list = true;
  std::vector<NoticeRecord> notices;
  // A cancel that arrives while a tick runs, as a terminal's signal does.
  bool cancel_arrived = false;

  // Answers, consumed in order.
  std::deque<std::string> value_answers;
  std::deque<int> dialog_answers;
  std::deque<ReadErrorPolicy> read_error_answers;
  // Stands in for the review window's choice; runs with the timer stopped.
  std::function<void()> review_action;

  // What was asked and shown.
  std::vector<AskedValue> asked_values;
  std::vector<ShownMessage> dialogs;   // MessageDialog texts
  std::vector<ShownMessage> messages;  // ShowMessageText texts
  std::vector<std::string> read_error_paths;
  int review_count = 0;
  int close_requests = 0;
  int numbering_rule_count = 0;

  OperationOptions Options() override { return options; }
  void SetOptionsEnabled(bool enabled) override { options_enabled = enabled; }
  void ApplyNumberingRule() override { ++numbering_rule_count; }
  void TurnSaveResultsOff() override { options.SaveResults = false; }
  void ClearLogPanel() override { log_panel.clear(); }
  void AppendToLogPanel(std::string_view text) override;
  void SetLogTitle(std::string_view title) override { log_title = title; }
  void ClearErrorSelector() override { error_selector_items.clear(); }
  void AddErrorSelectorItem(std::string_view item) override { error_selector_items.emplace_back(item); }
  int ErrorSelectorItemCount() override { return static_cast<int>(error_selector_items.size()); }
  void ClearErrorSelectorText() override {}
  void SetErrorSelectorVisible(bool visible) override { error_selector_visible = visible; }
  void SetStatusLine(StatusLine line, std::string_view text) override { status_lines[line] = text; }
  int ProgressBarWidth() override { return progress_bar_width; }
  void DrawProgressBar(int length) override { progress_bar_length = length; }
  void EraseProgressBar() override { progress_bar_length = -1; }
  int TextWidth(std::string_view text) override;
  ScreenPoint WindowPosition() override { return window_position; }
  void StopTimer() override { timer_running = false; }
  void StartTimer() override { timer_running = true; }
  void CloseMainWindow() override { ++close_requests; }
  bool CancelArrived() override { return cancel_arrived; }

  void ShowReview() override;
  bool ExecuteMainList() override { return execute_main_list; }

  ReadErrorPolicy ShowReadErrorWindow(std::string_view source_path) override;
  ReadErrorPolicy ResetReadErrorWindow() override { return ReadErrorPolicy{}; }

  int MessageDialog(std::string_view title, std::string_view text, std::string_view button1,
                    std::string_view button2, std::string_view button3, int kind) override;
  void ShowMessageText(std::string_view title, std::string_view text) override;
  std::string AskValue(std::string_view title, std::string_view prompt, std::string_view initial,
                       std::string_view edit_mask, char password_character) override;

  std::unique_ptr<Notice> OpenNotice(std::string_view text, const NoticeStyle& style) override;

  std::string StatusText(StatusLine line) const;
};

}  // namespace copier::test
