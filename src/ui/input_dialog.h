// The input window: one labelled, optionally masked edit per requested value.
#pragma once

#include <string>
#include <string_view>

#include "common/text_file.h"

class QWidget;

namespace copier::ui {

// Each list may be shorter than the number of fields, which is the length of the longest of the label,
// mask and initial-text lists and at least 1; a missing entry is an empty label, mask or text.
struct InputFields {
  LineList labels;
  std::string password_characters;  // one per field; '\0' or a missing one shows the typed text
  LineList masks;                   // Qt's input-mask syntax
  LineList initial_texts;
};

// After OK the answers hold one line per field, without leading and trailing blanks; after a cancel
// they are empty. While another input window is open nothing is shown and the answers stay as they are.
// OK is refused while every edit is empty. An empty title stands for the application title.
void InputDialog(QWidget* parent, std::string_view title, const InputFields& fields, LineList& answers);

// One field; the answer, or the empty text after a cancel.
std::string AskValue(QWidget* parent, std::string_view title, std::string_view prompt,
                     std::string_view initial, std::string_view edit_mask, char password_character);

}  // namespace copier::ui
