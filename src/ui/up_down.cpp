/*
 * Joins two arrow buttons and an edit that stays the caller's into one stepping control. The
 * buttons split the widget's height between them. A click and an Up or Down key caught by the
 * filter on the edit both end in Step, which clamps through SetPosition and then rewrites the
 * edit's text. The buttons take no focus, so the keys keep reaching the edit. A disabled control
 * lets the keys through untouched.
 */
#include "ui/up_down.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace copier::ui {

namespace {

QToolButton* ArrowButton(QWidget& parent, Qt::ArrowType arrow, const QString& name) {
  auto* button = new QToolButton(&parent);
  button->setObjectName(name);
  button->setArrowType(arrow);
  button->setAutoRepeat(true);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

UpDown::UpDown(QLineEdit& associate, int min, int max, int position, QWidget* parent)
    : QWidget(parent),
      associate_(associate),
      min_(min),
      max_(max),
      position_(std::clamp(position, min, max)) {
  Up = ArrowButton(*this, Qt::UpArrow, QStringLiteral("Up"));
  Down = ArrowButton(*this, Qt::DownArrow, QStringLiteral("Down"));
  connect(Up, &QToolButton::clicked, this, [this] { Step(1); });
  connect(Down, &QToolButton::clicked, this, [this] { Step(-1); });
  associate_.installEventFilter(this);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &associate_ || event->type() != QEvent::KeyPress || !isEnabled()) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
  Step(key == Qt::Key_Up ? 1 : -1);
  return true;
}

void UpDown::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int half = height() / 2;
  Up->setGeometry(0, 0, width(), half);
  Down->setGeometry(0, half, width(), height() - half);
}

void UpDown::SetPosition(int position) {
  position_ = std::clamp(position, min_, max_);
}

void UpDown::Step(int delta) {
  bool number = false;
  const int typed = associate_.text().toInt(&number);
  // Example with range 0 to 10 and position 4: text "12" steps up from 4 to 5, text "7" to 8,
  // "abc" to 5, and "10" gives 11, which is clamped back to 10.
  const int from = number && typed >= min_ && typed <= max_ ? typed : position_;
  SetPosition(from + delta);
  associate_.setText(QString::number(position_));
}

}  // namespace copier::ui
