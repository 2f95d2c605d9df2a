#include "ui/balloon_drawing.h"

#include <QPoint>
#include <QRect>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace copier::ui {

namespace {

using Points = std::vector<QPoint>;

// Every point from `from` to `to`, both ends included, each a step of one pixel from the one before.
Points LinePoints(QPoint from, QPoint to) {
  Points points;
  const int dx = std::abs(to.x() - from.x());
  const int dy = -std::abs(to.y() - from.y());
  const int step_x = from.x() < to.x() ? 1 : -1;
  const int step_y = from.y() < to.y() ? 1 : -1;
  int error = dx + dy;
  QPoint at = from;
  while (true) {
    points.push_back(at);
    if (at == to) break;
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      at.rx() += step_x;
    }
    if (doubled <= dx) {
      error += dx;
      at.ry() += step_y;
    }
  }
  return points;
}

void Plot(QImage& picture, const Points& points, QRgb colour) {
  for (const QPoint& point : points) {
    if (picture.rect().contains(point)) picture.setPixel(point, colour);
  }
}

// A line of the drawing surface: its end point stays undrawn, so the next line starts there.
void LineTo(QImage& picture, QPoint from, QPoint to, QRgb colour) {
  Points points = LinePoints(from, to);
  points.pop_back();
  Plot(picture, points, colour);
}

// A quarter (or any part) of the circle inscribed in the box from (left, top) to (right, bottom), the
// right and bottom edges outside the box as the drawing surface counts them; angles run counter-clockwise
// from three o'clock.
Points ArcPoints(int left, int top, int right, int bottom, double from_degrees, double to_degrees) {
  const double centre_x = (left + right - 1) / 2.0;
  const double centre_y = (top + bottom - 1) / 2.0;
  const double radius = (right - left - 1) / 2.0;
  Points points;
  const double step = from_degrees < to_degrees ? 1.0 : -1.0;
  for (double degrees = from_degrees; (to_degrees - degrees) * step >= 0; degrees += step) {
    const double radians = degrees * std::numbers::pi / 180.0;
    points.emplace_back(static_cast<int>(std::lround(centre_x + radius * std::cos(radians))),
                        static_cast<int>(std::lround(centre_y - radius * std::sin(radians))));
  }
  return points;
}

// The rounded rectangle as one closed chain of points: the four edges where the layout puts them and a
// quarter circle in each 10 x 10 corner box, joined so that no gap lets the fill out.
void DrawOutline(QImage& picture, int w, int h, int my) {
  Points corners;
  const auto append = [&corners](const Points& more) {
    corners.insert(corners.end(), more.begin(), more.end());
  };
  append({{5, my - 5}, {w, my - 5}});
  append(ArcPoints(w - 4, my - 5, w + 6, my + 5, 90, 0));
  append({{w + 5, my}, {w + 5, h}});
  append(ArcPoints(w - 4, h - 4, w + 6, h + 6, 0, -90));
  append({{w - 1, h + 5}, {4, h + 5}});
  append(ArcPoints(0, h - 4, 10, h + 6, -90, -180));
  append({{0, h - 1}, {0, my - 1}});
  append(ArcPoints(0, my - 5, 10, my + 5, 180, 90));
  for (std::size_t i = 0; i < corners.size(); ++i) {
    Plot(picture, LinePoints(corners[i], corners[(i + 1) % corners.size()]), kOutlineColour);
  }
}

// The pointer's three corners: the two on the balloon's edge and the tip; none for corner 4.
std::vector<QPoint> PointerCorners(int corner, int w, int h, int my) {
  switch (corner) {
    case 0:
      return {{w - 15, my - 5}, {w, my - 20}, {w, my - 5}};
    case 1:
      return {{20, h + 5}, {5, h + 20}, {5, h + 5}};
    case 2:
      return {{20, my - 5}, {5, my - 20}, {5, my - 5}};
    case 3:
      return {{w - 15, h + 5}, {w, h + 20}, {w, h + 5}};
    default:
      return {};
  }
}

// The line back from the pointer's last corner to its first, in the balloon colour, opens the outline into
// the pointer, so the fill runs on into it.
void DrawPointer(QImage& picture, const BalloonShape& shape, QRgb balloon_colour) {
  const auto corners = PointerCorners(shape.pointer_corner, shape.width, shape.height, shape.top_margin);
  if (corners.empty()) return;
  LineTo(picture, corners[0], corners[1], kOutlineColour);
  LineTo(picture, corners[1], corners[2], kOutlineColour);
  LineTo(picture, corners[2], corners[0], balloon_colour);
}

// Fills every pixel reachable from `seed` through its four neighbours without crossing the border colour.
void FloodFill(QImage& picture, QPoint seed, QRgb border, QRgb colour) {
  std::vector<bool> visited(static_cast<std::size_t>(picture.width() * picture.height()));
  Points pending{seed};
  while (!pending.empty()) {
    const QPoint at = pending.back();
    pending.pop_back();
    if (!picture.rect().contains(at) || picture.pixel(at) == border) continue;
    const auto index = static_cast<std::size_t>(at.y() * picture.width() + at.x());
    if (visited[index]) continue;
    visited[index] = true;
    picture.setPixel(at, colour);
    pending.insert(pending.end(),
                   {at + QPoint(1, 0), at - QPoint(1, 0), at + QPoint(0, 1), at - QPoint(0, 1)});
  }
}

}  // namespace

QImage DrawBalloon(const BalloonShape& shape, QRgb balloon_colour) {
  const int w = shape.width;
  const int h = shape.height;
  const int my = shape.top_margin;
  QImage picture(w + 10, 2 * my + h + 15, QImage::Format_RGB32);
  picture.fill(kTransparentKey);
  DrawOutline(picture, w, h, my);
  DrawPointer(picture, shape, balloon_colour);
  FloodFill(picture, QPoint(6, my + 1), kOutlineColour, balloon_colour);
  return picture;
}

}  // namespace copier::ui
