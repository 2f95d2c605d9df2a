// A text cut at its start to fit a width: what a line of the main window does with a long path.
#pragma once

#include <QString>
#include <functional>

class QFont;

namespace copier::ui {

// The text when it fits the width, else "..." and as much of its end as fits. The cut falls between
// characters as a reader counts them, never inside one: not between the two halves of a character
// outside the basic plane, nor before an accent that belongs to the letter left of it.
QString ShortenedFromStart(const QString& text, int width, const std::function<int(const QString&)>& measure);
// The same, measured in a font.
QString ShortenedFromStart(const QString& text, int width, const QFont& font);

}  // namespace copier::ui
