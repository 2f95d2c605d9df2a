// What the engine may show a user, ask of one, or read from one: the boundary between the engine and the
// windows. Each question is a decision of its own with a typed answer; how it is put (its wording, its
// buttons, where a notice appears and in which colours, how a long path is fitted) is the front end's.
// The main window provides these for the program, the terminal front end for scripts, and tests a
// scripted fake.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/operation_options.h"
#include "engine/read_error_policy.h"
#include "engine/status_lines.h"
#include "platform/cp1251.h"

namespace copier {

inline constexpr std::string_view kApplicationTitle = "Копирование файлов"_cpv;

// A notice of a long step's progress: shows its text at once without taking the focus, and disappears
// when destroyed.
class Notice {
 public:
  virtual ~Notice() = default;
  virtual void SetText(std::string_view text) = 0;
};

class WindowOperations {
 public:
  virtual ~WindowOperations() = default;

  // The options as the main window shows them at this moment.
  virtual OperationOptions Options() = 0;
  // A run from a job file never writes its results over that file.
  virtual void TurnSaveResultsOff() = 0;

  // An operation has started: every option but the update interval and the pattern lists is locked
  // until it ends.
  virtual void ShowOperationRunning() = 0;
  // It has ended; the categories of its failures, if any, are offered for listing their failures.
  virtual void ShowOperationEnded(const std::vector<std::string_view>& error_categories) = 0;

  // The log panel shows the operation log as it stands. A text holding "\r\n" appends several lines.
  virtual void ClearLogPanel() = 0;
  virtual void AppendToLogPanel(std::string_view text) = 0;

  // The status lines and the bar.
  virtual void ShowProgress(const ProgressSnapshot& progress) = 0;
  // No operation has run since the program started: the status lines stay empty.
  virtual void ClearProgress() = 0;

  // The tick timer, stopped while a modal window opened from a tick is shown.
  virtual void StopTimer() = 0;
  virtual void StartTimer() = 0;
  // The cancel button while no operation runs; the close reaches RequestClose.
  virtual void CloseMainWindow() = 0;
  // Whether the user has asked to cancel while a tick runs. A window's button is only seen between ticks,
  // so a window has nothing to report here; a terminal's signal arrives at any moment.
  virtual bool CancelArrived() { return false; }

  // The review, shown modally with the timer stopped. On return the user either executed (the job list's
  // verdicts follow the three lists, the line sizes and totals are recounted) or cancelled.
  virtual void ShowReview() = 0;
  // Whether the main list is handled after the files handled first.
  virtual bool ExecuteMainList() = 0;

  // Read errors of the source file: whether, and how, its unreadable parts are bridged with zero bytes,
  // and after how many more errors the user is asked again.
  virtual ReadErrorPolicy AskReadError(std::string_view source_path) = 0;
  // The policy each transfer starts with, before the first read error.
  virtual ReadErrorPolicy InitialReadErrorPolicy() = 0;
  // A cancel came in the middle of a file: whether its partly written target is deleted (else it is put
  // under its name).
  virtual bool AskDeleteUnfinishedTarget(std::string_view target_path) = 0;
  // An operation from a job file: whether its source folders are scanned again (else its lines go
  // straight to the review).
  virtual bool AskRescanJobFolders() = 0;
  // A job file's question: the typed value without leading and trailing blanks, or "" after a cancel.
  virtual std::string AskQuestionValue(std::string_view wording, std::string_view initial) = 0;
  // Why the operation does not start.
  virtual void ShowRefusal(std::string_view reason) = 0;

  // The notice of the scan's progress, from the start of the scan to its end.
  virtual std::unique_ptr<Notice> OpenScanNotice(std::string_view text) = 0;
};

}  // namespace copier
