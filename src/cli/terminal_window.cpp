#include "cli/terminal_window.h"

#include <algorithm>
#include <cstdio>

#include "cli/dry_run.h"
#include "cli/failure_list.h"
#include "common/strings.h"
#include "engine/review.h"
#include "platform/cp1251.h"
#include "platform/name_escape.h"

namespace copier::cli {

namespace {

// The log goes out once per tick (the run's loop flushes it), not by a system call per file; a terminal
// still sees each line at once, as standard output is line-buffered there. Once it cannot be written (its
// reader has gone) it stops, and the operation goes on without it.
void PrintLog(std::string_view utf8) {
  if (std::ferror(stdout)) return;
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
}

// The log written so far goes first, so that both streams keep their order when they share a file.
void PrintRemark(std::string_view utf8) {
  std::fflush(stdout);
  if (std::ferror(stderr)) return;
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// The scan's notice, shown in the progress line while the folders are scanned.
class ScanNotice : public Notice {
 public:
  explicit ScanNotice(ProgressDisplay& progress) : progress_(progress) {}
  ~ScanNotice() override { progress_.Clear(); }
  void SetText(std::string_view text) override {
    progress_.Show(ShownText(ReplaceText(text, "\r", " · "_cpv, true)), false);
  }

 private:
  ProgressDisplay& progress_;
};

}  // namespace

TerminalWindow::TerminalWindow(EngineState& state, CommandLine line, bool terminal)
    : state_(state), line_(std::move(line)), progress_(terminal && !line_.quiet) {}

void TerminalWindow::RefreshProgress() {
  if (state_.Driver.Stage == kStageTransfer)
    progress_.Show(ProgressLine(state_, line_.options.Mode, ProgressDisplay::Width()), true);
}

void TerminalWindow::PrintStatusLines() {
  progress_.Clear();
  if (line_.quiet || dry_run_shown_) return;
  for (const std::string& text : status_lines_) {
    if (!text.empty()) PrintLog(ShownText(text));
  }
  // Handling only the files named first is what the review window offers, and it surprises on a terminal.
  if (!execute_main_list_ && main_list_.Files > 0) {
    PrintLog("Основной список не выполнялся: " + FilesAndSize(main_list_) +
             " не обработаны (их обрабатывает --main-list).");
  }
  if (left_out_.Files > 0) {
    PrintLog("Не обрабатывались: " + FilesAndSize(left_out_) + " (--forbid, --min, --max; список: --dry-run).");
  }
}

void TerminalWindow::PrintFailureList() {
  progress_.Clear();
  const bool saved = line_.options.SaveResults && !state_.Driver.ResultsNotSaved;
  const std::string text =
      FailureListText(state_, line_.options.Mode, saved ? state_.Driver.ResultsFilePath : std::string());
  if (!text.empty()) PrintRemark(text);
}

void TerminalWindow::AppendToLogPanel(std::string_view text) {
  if (line_.quiet || dry_run_shown_) return;
  progress_.Clear();
  for (const std::string_view line : SplitAtCrLf(text))
    PrintLog(ShownText(line));
}

void TerminalWindow::SetStatusLine(StatusLine line, std::string_view text) {
  status_lines_[static_cast<int>(line) - static_cast<int>(StatusLine::Label3)] = text;
}

void TerminalWindow::ShowReview() {
  const ReviewLists lists = BuildReviewLists(state_.JobList);
  execute_main_list_ = line_.main_list.value_or(lists.ExecuteMainList);
  const std::array<ListTotal, 3> totals = TotalsOfLists(state_.JobList);
  main_list_ = totals[static_cast<std::size_t>(ReviewList::Main)];
  left_out_ = totals[static_cast<std::size_t>(ReviewList::Forbidden)];
  if (!line_.dry_run) return ExecuteReview(state_, lists);
  progress_.Clear();
  std::fputs(DryRunText(state_.JobList, lists, execute_main_list_).c_str(), stdout);
  dry_run_shown_ = true;
  CancelReview(state_);
}

// With --bridge every read error is bridged by that many bytes and nothing is asked again; without it
// the answer is "Отмена": the damaged file fails and nothing is filled with zeros unasked.
ReadErrorPolicy TerminalWindow::ShowReadErrorWindow(std::string_view source_path) {
  if (!line_.bridge) {
    ErrorRemark("Ошибка чтения: " + ShownText(source_path) + " — файл не обрабатывается (см. --bridge)");
    return {false, 1, 1, true};
  }
  const std::int64_t skip = std::clamp<std::int64_t>(*line_.bridge, 1, state_.Driver.ChunkSize);
  ErrorRemark("Ошибка чтения: " + ShownText(source_path) + " — нечитаемые места заполняются нулями по " +
              std::to_string(skip) + " байт");
  return {true, skip, 16, false};
}

int TerminalWindow::MessageDialog(std::string_view, std::string_view text, std::string_view button1,
                                  std::string_view button2, std::string_view, int) {
  int answer = 1;
  if (text.starts_with("Удалить необработанный файл: "_cpv)) answer = DeletesPartialTarget() ? 1 : 2;
  if (text.starts_with("Обновить (найти) все файлы"_cpv)) answer = line_.rescan ? 1 : 2;
  Remark(ShownText(text) + " " + ShownText(answer == 1 ? button1 : button2));
  return answer;
}

void TerminalWindow::ShowMessageText(std::string_view, std::string_view text) {
  progress_.Clear();
  PrintRemark(ShownText(text));
}

// A job file's question takes its --answer, else its default ("" here).
std::string TerminalWindow::AskValue(std::string_view, std::string_view prompt, std::string_view initial,
                                     std::string_view, char) {
  for (const auto& [wording, value] : line_.answers) {
    if (prompt == "Введите значение \""_cp + wording + "\":") {
      Remark(ShownText(prompt) + " " + ShownText(value));
      return TrimSpaces(value);
    }
  }
  Remark(ShownText(prompt) + " " + ShownText(initial));
  return "";
}

std::unique_ptr<Notice> TerminalWindow::OpenNotice(std::string_view text, const NoticeStyle&) {
  auto notice = std::make_unique<ScanNotice>(progress_);
  notice->SetText(text);
  return notice;
}

void TerminalWindow::Remark(std::string_view utf8) {
  if (!line_.quiet) ErrorRemark(utf8);
}

void TerminalWindow::ErrorRemark(std::string_view utf8) {
  progress_.Clear();
  PrintRemark(utf8);
}

}  // namespace copier::cli
