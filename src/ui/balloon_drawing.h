// The notice's speech balloon, drawn pixel by pixel the way the classic drawing surface draws: a line
// leaves out its last point, and the fill spreads to the four neighbours until it meets the outline colour.
#pragma once

#include <QImage>
#include <QRgb>

namespace copier::ui {

// Black is the notice window's see-through colour; the outline is the nearest colour that is not.
inline constexpr QRgb kTransparentKey = qRgb(0, 0, 0);
inline constexpr QRgb kOutlineColour = qRgb(1, 0, 0);

struct BalloonShape {
  int width = 20;          // W: the balloon's inner width
  int height = 0;          // H: the text's height plus top_margin
  int top_margin = 5;      // my: 20 leaves room for a pointer above the balloon
  int pointer_corner = 4;  // 0 top right, 1 bottom left, 2 top left, 3 bottom right, else none
};

// The client-area picture: (W + 10) x (2 my + H + 15), black outside the balloon.
QImage DrawBalloon(const BalloonShape& shape, QRgb balloon_colour);

}  // namespace copier::ui
