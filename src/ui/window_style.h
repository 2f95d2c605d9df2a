// What the windows share in look and placement: the sans-serif font at the pixel heights of the classic
// 96-dpi screen, the standard control sizes, labels fitted to their text, and centring on the screen.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class QWidget;

namespace copier::ui {

inline constexpr int kButtonWidth = 75;
inline constexpr int kButtonHeight = 25;
inline constexpr int kEditHeight = 21;

// A font size in points as pixels on a 96-dpi screen, rounded as the classic toolkit rounds it, so that
// every layout measures the same whatever the display reports.
int PixelsForPoints(int points);
QFont WindowFont(int points = 8);

// The size of a label that fits its text: lines break at line breaks and, when wrap_width is above 0, wrap
// at that width. An empty text measures as one blank, so an empty label still has one line's height.
QSize FittedTextSize(const QFont& font, const QString& text, int wrap_width = 0);

void CentreOnScreen(QWidget& window);

}  // namespace copier::ui
