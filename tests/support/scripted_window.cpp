#include "support/scripted_window.h"

#include <gtest/gtest.h>

#include "common/strings.h"

namespace copier::test {

namespace {

class RecordedNotice : public Notice {
 public:
  RecordedNotice(std::vector<ScriptedWindow::NoticeRecord>& notices, std::size_t index)
      : notices_(notices), index_(index) {}
  ~RecordedNotice() override { notices_[index_].open = false; }
  void SetText(std::string_view text) override { notices_[index_].texts.emplace_back(text); }

 private:
  std::vector<ScriptedWindow::NoticeRecord>& notices_;
  std::size_t index_;
};

template <typename T>
T TakeAnswer(std::deque<T>& answers, std::string_view what, T fallback) {
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected " << what << ": no scripted answer left";
    return fallback;
  }
  T answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

void ScriptedWindow::AppendToLogPanel(std::string_view text) {
  for (const std::string_view line : SplitAtCrLf(text))
    log_panel.emplace_back(line);
}

int ScriptedWindow::TextWidth(std::string_view text) {
  return static_cast<int>(text.size()) * pixels_per_character;
}

void ScriptedWindow::ShowReview() {
  ++review_count;
  EXPECT_FALSE(timer_running) << "the review window must be shown with the timer stopped";
  if (review_action) review_action();
}

ReadErrorPolicy ScriptedWindow::ShowReadErrorWindow(std::string_view source_path) {
  read_error_paths.emplace_back(source_path);
  EXPECT_FALSE(timer_running) << "the read-error window must be shown with the timer stopped";
  return TakeAnswer(read_error_answers, "read-error window", ReadErrorPolicy{});
}

int ScriptedWindow::MessageDialog(std::string_view title, std::string_view text, std::string_view,
                                  std::string_view, std::string_view, int) {
  dialogs.push_back({std::string(title), std::string(text)});
  return TakeAnswer(dialog_answers, "message dialog", 3);
}

void ScriptedWindow::ShowMessageText(std::string_view title, std::string_view text) {
  messages.push_back({std::string(title), std::string(text)});
}

std::string ScriptedWindow::AskValue(std::string_view title, std::string_view prompt,
                                     std::string_view initial, std::string_view, char) {
  asked_values.push_back({std::string(title), std::string(prompt), std::string(initial)});
  return TakeAnswer(value_answers, "value question", std::string());
}

std::unique_ptr<Notice> ScriptedWindow::OpenNotice(std::string_view text, const NoticeStyle& style) {
  notices.push_back({{std::string(text)}, style, true});
  return std::make_unique<RecordedNotice>(notices, notices.size() - 1);
}

std::string ScriptedWindow::StatusText(StatusLine line) const {
  const auto found = status_lines.find(line);
  return found == status_lines.end() ? std::string() : found->second;
}

}  // namespace copier::test
