// The log panel's wrapping: a line too long for the panel goes on below, further right than its own start,
// so that what it wraps onto reads neither as a header nor as the next entry.
#pragma once

class QPlainTextEdit;

namespace copier::ui {

// Wrapped lines of the edit's text hang by the width of the log's entry indent below their start (the
// first character that is not a blank). The text itself is not changed.
void HangWrappedLines(QPlainTextEdit& edit);

}  // namespace copier::ui
