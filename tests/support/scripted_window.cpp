/*
 * Implements the scripted window's calls that do more than set a single field. Questions record
 * what was asked, expect the timer to be stopped where the header says so, and take the next
 * answer from the test's queue through TakeAnswer. Scan notices are kept in notices, and each
 * RecordedNotice writes its later texts and its closing back to its own record by index.
 */
#include "support/scripted_window.h"

#include <gtest/gtest.h>

#include "common/strings.h"

namespace copier::test {

namespace {

// Holds an index rather than a pointer to the record, because notices can grow and move its
// elements while the notice is still open.
class RecordedNotice : public Notice {
 public:
  RecordedNotice(std::vector<ScriptedWindow::NoticeRecord>& notices, std::size_t index)
      : notices_(notices), index_(index) {}
  // Destroying the notice is what marks its record closed.
  ~RecordedNotice() override { notices_[index_].open = false; }
  void SetText(std::string_view text) override { notices_[index_].texts.emplace_back(text); }

 private:
  std::vector<ScriptedWindow::NoticeRecord>& notices_;
  std::size_t index_;
};

template <typename T>
T TakeAnswer(std::deque<T>& answers, std::string_view what, T fallback) {
  if (answers.empty()) {
    // ADD_FAILURE marks the test failed without stopping it, so the fallback lets the engine go
    // on: the default policy, true, or an empty value.
    ADD_FAILURE() << "unexpected " << what << ": no scripted answer left";
    return fallback;
  }
  T answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

void ScriptedWindow::AppendToLogPanel(std::string_view text) {
  // Splits at CR LF, so each panel entry is one line.
  for (const std::string_view line : SplitAtCrLf(text))
    log_panel.emplace_back(line);
}

void ScriptedWindow::ShowOperationEnded(const std::vector<std::string_view>& categories) {
  operation_running = false;
  error_categories.assign(categories.begin(), categories.end());
}

void ScriptedWindow::ShowProgress(const ProgressSnapshot& snapshot) {
  progress = snapshot;
  // The status lines are computed once from each snapshot, so StatusText only reads them.
  status_lines = StatusLinesOf(snapshot);
}

void ScriptedWindow::ClearProgress() {
  progress.reset();
  status_lines = {};
}

void ScriptedWindow::ShowReview() {
  ++review_count;
  EXPECT_FALSE(timer_running) << "the review window must be shown with the timer stopped";
  if (review_action) review_action();
}

ReadErrorPolicy ScriptedWindow::AskReadError(std::string_view source_path) {
  read_error_paths.emplace_back(source_path);
  EXPECT_FALSE(timer_running) << "the read-error window must be shown with the timer stopped";
  return TakeAnswer(read_error_answers, "read-error window", ReadErrorPolicy{});
}

bool ScriptedWindow::AskDeleteUnfinishedTarget(std::string_view target_path) {
  unfinished_targets.emplace_back(target_path);
  EXPECT_FALSE(timer_running) << "a question must be asked with the timer stopped";
  return TakeAnswer(delete_unfinished_answers, "unfinished-file question", true);
}

bool ScriptedWindow::AskRescanJobFolders() {
  ++rescan_questions;
  return TakeAnswer(rescan_answers, "rescan question", true);
}

std::string ScriptedWindow::AskQuestionValue(std::string_view wording, std::string_view initial) {
  asked_values.push_back({std::string(wording), std::string(initial)});
  return TakeAnswer(value_answers, "value question", std::string());
}

std::unique_ptr<Notice> ScriptedWindow::OpenScanNotice(std::string_view text) {
  // The record starts open, holding the opening text; its index is the last one, which the notice
  // keeps.
  notices.push_back({{std::string(text)}, true});
  return std::make_unique<RecordedNotice>(notices, notices.size() - 1);
}

}  // namespace copier::test
