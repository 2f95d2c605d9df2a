/*
 * A label that fills itself fuchsia and paints the lime bar over its own painting. DrawBar
 * repaints only when the length changes.
 */
#include "ui/progress_strip.h"

#include <QPainter>

namespace copier::ui {

ProgressStrip::ProgressStrip(QWidget* parent) : QLabel(parent) {
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(255, 0, 255));
  setPalette(colours);
}

void ProgressStrip::DrawBar(int length) {
  if (length == bar_length_) return;
  bar_length_ = length;
  update();
}

void ProgressStrip::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (bar_length_ <= 0) return;
  QPainter painter(this);
  painter.fillRect(0, 0, bar_length_, height(), QColor(0, 255, 0));
}

}  // namespace copier::ui
