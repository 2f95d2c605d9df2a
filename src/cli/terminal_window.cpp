#include "cli/terminal_window.h"

#include <algorithm>
#include <cstdio>

#include "cli/dry_run.h"
#include "cli/failure_list.h"
#include "cli/terminal_text.h"
#include "common/strings.h"
#include "engine/question_texts.h"
#include "engine/read_error_policy.h"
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
  const std::string text = TerminalText(utf8);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

// The log written so far goes first, so that both streams keep their order when they share a file.
void PrintRemark(std::string_view utf8) {
  std::fflush(stdout);
  if (std::ferror(stderr)) return;
  const std::string text = TerminalText(utf8);
  std::fwrite(text.data(), 1, text.size(), stderr);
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
  if (state_.Driver.Stage == OperationStage::Transfer)
    progress_.Show(ProgressLine(state_, line_.options.Mode, ProgressDisplay::Width()), true);
}

void TerminalWindow::PrintStatusLines() {
  progress_.Clear();
  if (dry_run_shown_) return;
  if (!line_.quiet) {
    for (const std::string& text : status_lines_) {
      if (!text.empty()) PrintLog(ShownText(text));
    }
    // Handling only the files named first is what the review window offers, and it surprises on a
    // terminal.
    if (!execute_main_list_ && main_list_.Files > 0) {
      PrintLog("Основной список не выполнялся: " + FilesAndSize(main_list_) +
               " не обработаны (их обрабатывает --main-list).");
    }
  }
  // Files the patterns or the size range left out are missing from the copy as surely as failed ones,
  // so they are counted where the failures are listed, quiet or not.
  if (left_out_.Files > 0) {
    PrintRemark("Не обрабатывались: " + FilesAndSize(left_out_) +
                " (--forbid, --min, --max; список: --dry-run).");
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

// A terminal shows no lists to edit, so only a dry run builds them, to print them.
void TerminalWindow::ShowReview() {
  const std::array<ListTotal, 3> totals = TotalsOfLists(state_.JobList);
  // As in the review window: the main list runs unless a file is to be handled first.
  const bool priority_files = totals[static_cast<std::size_t>(ReviewList::Priority)].Files > 0;
  execute_main_list_ = line_.main_list.value_or(!priority_files);
  main_list_ = totals[static_cast<std::size_t>(ReviewList::Main)];
  left_out_ = totals[static_cast<std::size_t>(ReviewList::Forbidden)];
  if (!line_.dry_run) return ExecuteUnchangedReview(state_);
  const ReviewLists lists = BuildReviewLists(state_.JobList);
  progress_.Clear();
  std::fputs(TerminalText(DryRunText(state_.JobList, lists, execute_main_list_)).c_str(), stdout);
  dry_run_shown_ = true;
  CancelReview(state_);
}

// With --bridge every read error is bridged by that many bytes and nothing is asked again; without it
// the answer is "Отмена": the damaged file fails and nothing is filled with zeros unasked.
ReadErrorPolicy TerminalWindow::AskReadError(std::string_view source_path) {
  if (!line_.bridge) {
    ErrorRemark("Ошибка чтения: " + ShownText(source_path) + " — файл не обрабатывается (см. --bridge)");
    return {false, 1, kLeastErrorsUntilPrompt, true};
  }
  const std::int64_t skip = ClampSkipSize(*line_.bridge, state_.Driver.Values.ChunkSize);
  ErrorRemark("Ошибка чтения: " + ShownText(source_path) + " — нечитаемые места заполняются нулями по " +
              std::to_string(skip) + " байт");
  return {true, skip, kMostErrorsUntilPrompt, false};
}

// The question as the window puts it, and the answer the options give.
bool TerminalWindow::AskDeleteUnfinishedTarget(std::string_view target_path) {
  Remark(ShownText(DeleteUnfinishedTargetQuestion(target_path)) + " " +
         ShownText(line_.delete_partial ? kYes : kNo));
  return line_.delete_partial;
}

bool TerminalWindow::AskRescanJobFolders() {
  Remark(ShownText(kRescanJobFoldersQuestion) + " " + ShownText(line_.rescan ? kYes : kNo));
  return line_.rescan;
}

// A job file's question takes its --answer, else its default ("" here).
std::string TerminalWindow::AskQuestionValue(std::string_view wording, std::string_view initial) {
  const std::string prompt = ShownText(QuestionValuePrompt(wording));
  for (const auto& [answered, value] : line_.answers) {
    if (answered == wording) {
      Remark(prompt + " " + ShownText(value));
      return TrimSpaces(value);
    }
  }
  Remark(prompt + " " + ShownText(initial));
  return "";
}

void TerminalWindow::ShowRefusal(std::string_view reason) {
  progress_.Clear();
  PrintRemark(ShownText(reason));
}

std::unique_ptr<Notice> TerminalWindow::OpenScanNotice(std::string_view text) {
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
