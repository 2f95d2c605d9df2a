/*
 * Draws with QPainter the five pictures that the store holds, so that no image files are needed.
 * Each picture function paints through Drawn onto a transparent, antialiased pixmap. The four
 * 32-pixel icons share a white or black mark and a white cross. The constructor draws all five
 * each time a store is made.
 */
#include "ui/picture_store.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace copier::ui {

namespace {

// The icon coordinates below assume this 32-unit grid. An ellipse from 1.5 with width 29 is
// centred on 16, and 1-pixel outlines at .5 positions land on whole pixels.
constexpr int kIconSize = 32;

// Draws on a transparent picture, so that a dialog's background shows around the shape.
template <typename Draw>
QPixmap Drawn(int width, int height, Draw draw) {
  QPixmap picture(width, height);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  return picture;
}

// A white bar and dot, as in the letter "i" (upside down it is "!").
void DrawMark(QPainter& painter, const QColor& colour, bool exclamation) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  // Both shapes are 4 wide from x 14, so they are centred on 16. For "!" the bar runs 9 to 22
  // above a dot at 24 to 28; for "i" the dot at 6.5 to 10.5 lies above a bar at 13 to 25.
  const QRectF bar = exclamation ? QRectF(14, 9, 4, 13) : QRectF(14, 13, 4, 12);
  const QRectF dot = exclamation ? QRectF(14, 24, 4, 4) : QRectF(14, 6.5, 4, 4);
  painter.drawRoundedRect(bar, 1.5, 1.5);
  painter.drawEllipse(dot);
}

void DrawCross(QPainter& painter) {
  // The round caps soften the ends. The two strokes from 11 to 21 cross at 16, 16, the centre of
  // the icon.
  painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(11, 11), QPointF(21, 21));
  painter.drawLine(QPointF(21, 11), QPointF(11, 21));
}

QPixmap NotificationPicture() {
  return Drawn(kIconSize, kIconSize, [](QPainter& painter) {
    // The gradient's centre, up and left of the icon's centre, gives a light spot that darkens
    // towards the rim.
    QRadialGradient fill(QPointF(12, 10), 22);
    fill.setColorAt(0, QColor(120, 170, 255));
    fill.setColorAt(1, QColor(20, 70, 190));
    painter.setPen(QPen(QColor(10, 40, 120), 1));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    DrawMark(painter, Qt::white, false);
  });
}

// A stop sign: the octagon tells it from the round error picture at a glance.
QPixmap CriticalErrorPicture() {
  return Drawn(kIconSize, kIconSize, [](QPainter& painter) {
    // The corners are cut 9 units in from each edge, so the eight sides come out nearly equal.
    const QPointF octagon[] = {{10.5, 1.5},  {21.5, 1.5},  {30.5, 10.5}, {30.5, 21.5},
                               {21.5, 30.5}, {10.5, 30.5}, {1.5, 21.5},  {1.5, 10.5}};
    painter.setPen(QPen(QColor(110, 0, 0), 1));
    painter.setBrush(QColor(200, 20, 20));
    painter.drawPolygon(octagon, 8);
    DrawCross(painter);
  });
}

QPixmap ErrorPicture() {
  return Drawn(kIconSize, kIconSize, [](QPainter& painter) {
    QRadialGradient fill(QPointF(12, 10), 22);
    fill.setColorAt(0, QColor(255, 120, 100));
    fill.setColorAt(1, QColor(190, 20, 10));
    painter.setPen(QPen(QColor(120, 0, 0), 1));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    DrawCross(painter);
  });
}

QPixmap ExclamationPicture() {
  return Drawn(kIconSize, kIconSize, [](QPainter& painter) {
    QPainterPath triangle;
    // The apex at x 16 sits over the middle of a base running from 1.5 to 30.5.
    triangle.moveTo(16, 2);
    triangle.lineTo(30.5, 29.5);
    triangle.lineTo(1.5, 29.5);
    triangle.closeSubpath();
    painter.setPen(QPen(QColor(120, 90, 0), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(255, 205, 0));
    painter.drawPath(triangle);
    // The mark is black, as white would not stand out on yellow.
    DrawMark(painter, Qt::black, true);
  });
}

// Head and shoulders against an evening sky: a likeness nobody can mistake for a photograph.
QPixmap AuthorPicture() {
  // This is the only picture that is not 32 x 32. A sky gradient fills it edge to edge, so no
  // transparency is left.
  return Drawn(205, 256, [](QPainter& painter) {
    QLinearGradient sky(0, 0, 0, 256);
    sky.setColorAt(0, QColor(40, 60, 120));
    sky.setColorAt(1, QColor(230, 150, 90));
    painter.fillRect(QRect(0, 0, 205, 256), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(45, 45, 60));
    QPainterPath shoulders;
    shoulders.moveTo(15, 256);
    shoulders.cubicTo(20, 190, 60, 175, 102, 175);
    shoulders.cubicTo(145, 175, 185, 190, 190, 256);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    painter.setBrush(QColor(225, 185, 150));
    painter.drawRect(QRectF(88, 140, 29, 40));
    painter.drawEllipse(QRectF(62, 52, 81, 100));
    painter.setBrush(QColor(70, 45, 30));
    // Qt's angles are in sixteenths of a degree, so 0 to 180 * 16 is the upper half of the
    // ellipse: the hair over the head.
    painter.drawChord(QRectF(58, 44, 89, 70), 0, 180 * 16);
    painter.setBrush(QColor(40, 30, 30));
    painter.drawEllipse(QRectF(83, 95, 8, 6));
    painter.drawEllipse(QRectF(114, 95, 8, 6));
    painter.setPen(QPen(QColor(150, 70, 60), 2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // The arc starts at -30 degrees and sweeps 120 degrees clockwise, which gives the lower curve
    // of a smile.
    painter.drawArc(QRectF(88, 112, 29, 18), -30 * 16, -120 * 16);
  });
}

}  // namespace

// Every picture is drawn here, once for each store made.
TNewForm::TNewForm()
    : Image1(AuthorPicture()),
      Image2(NotificationPicture()),
      Image3(CriticalErrorPicture()),
      Image4(ErrorPicture()),
      Image5(ExclamationPicture()) {}

}  // namespace copier::ui
