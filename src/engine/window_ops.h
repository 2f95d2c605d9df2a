// The boundary between the engine and the windows: everything the engine shows, asks or reads from the
// user goes through these operations. The main window provides them for the program, the terminal front
// end for scripts, and tests provide a scripted fake.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/operation_options.h"
#include "platform/cp1251.h"

namespace copier {

inline constexpr std::string_view kApplicationTitle = "Копирование файлов"_cpv;

// The twelve status lines of the main window.
enum class StatusLine {
  Label3 = 3,  // files done, to do and listed
  Label4,      // bytes done, to do and listed
  Label5,      // the caption "Файл:"
  Label6,      // the current source file
  Label7,      // bytes of the current file
  Label8,      // start time
  Label9,      // elapsed time
  Label10,     // the caption "Осталось времени:"
  Label11,     // remaining time
  Label12,     // expected end time
  Label13,     // average speed
  Label14,     // current speed
};

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct ScreenPoint {
  int left = 0, top = 0;
};

struct NoticeStyle {
  ScreenPoint position;
  Rgb balloon;
  Rgb text_colour;
  int font_size = 8;
  int pointer_corner = 4;  // 4: no pointer
};

// A floating notice: shows its text at once without taking the focus, and disappears when destroyed.
class Notice {
 public:
  virtual ~Notice() = default;
  virtual void SetText(std::string_view text) = 0;
};

// What the read-error window leaves behind.
struct ReadErrorPolicy {
  bool BridgeReadErrors = true;        // bridge unreadable parts with zero bytes
  std::int64_t SkipSize = 1;           // bytes skipped and zero-filled per read error, 1..ChunkSize
  std::int32_t ErrorsUntilPrompt = 1;  // read errors until the window shows again, 1..16
  bool PromptAgain = true;
};

class WindowOperations {
 public:
  virtual ~WindowOperations() = default;

  // Main window.
  virtual OperationOptions Options() = 0;
  // Locks or unlocks every option control but the update interval and the two pattern fields.
  virtual void SetOptionsEnabled(bool enabled) = 0;
  // The separator and digit fields are enabled exactly when a numbering box is ticked.
  virtual void ApplyNumberingRule() = 0;
  virtual void TurnSaveResultsOff() = 0;
  virtual void ClearLogPanel() = 0;
  // A text holding "\r\n" appends several lines.
  virtual void AppendToLogPanel(std::string_view text) = 0;
  virtual void SetLogTitle(std::string_view title) = 0;
  virtual void ClearErrorSelector() = 0;  // items and text
  virtual void AddErrorSelectorItem(std::string_view item) = 0;
  virtual int ErrorSelectorItemCount() = 0;
  virtual void ClearErrorSelectorText() = 0;
  virtual void SetErrorSelectorVisible(bool visible) = 0;
  virtual void SetStatusLine(StatusLine line, std::string_view text) = 0;
  virtual int ProgressBarWidth() = 0;
  // A bar from the left edge over the strip's full height; it goes when the strip is repainted.
  virtual void DrawProgressBar(int length) = 0;
  virtual void EraseProgressBar() = 0;
  // The width in pixels of a text in the font of the current-file line.
  virtual int TextWidth(std::string_view text) = 0;
  virtual ScreenPoint WindowPosition() = 0;
  virtual void StopTimer() = 0;
  virtual void StartTimer() = 0;
  // The cancel button while no operation runs; the close reaches RequestClose.
  virtual void CloseMainWindow() = 0;
  // Whether the user has asked to cancel while a tick runs. A window's button is only seen between ticks,
  // so a window has nothing to report here; a terminal's signal arrives at any moment.
  virtual bool CancelArrived() { return false; }

  // Review window, shown modally with the timer stopped. On return the user either executed (the job
  // list's verdicts follow the three lists, the line sizes and totals are recounted) or cancelled.
  virtual void ShowReview() = 0;
  virtual bool ExecuteMainList() = 0;

  // Read-error window: shown modally for a source file, or reset without being shown.
  virtual ReadErrorPolicy ShowReadErrorWindow(std::string_view source_path) = 0;
  virtual ReadErrorPolicy ResetReadErrorWindow() = 0;

  // Dialogs. An empty title stands for the application title. MessageDialog returns the number (1..3)
  // of the button pressed, 3 when the window was closed otherwise; an empty caption shows no button.
  virtual int MessageDialog(std::string_view title, std::string_view text, std::string_view button1,
                            std::string_view button2, std::string_view button3, int kind) = 0;
  virtual void ShowMessageText(std::string_view title, std::string_view text) = 0;
  // The typed text without leading and trailing blanks, or "" after a cancel.
  virtual std::string AskValue(std::string_view title, std::string_view prompt, std::string_view initial,
                               std::string_view edit_mask, char password_character) = 0;

  // Notice.
  virtual std::unique_ptr<Notice> OpenNotice(std::string_view text, const NoticeStyle& style) = 0;
};

}  // namespace copier
