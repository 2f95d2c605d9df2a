// A pair of arrow buttons bound to an edit, stepping the whole number in it within a range. The number
// typed into the edit is not limited; a step starts from it when it lies in the range, else from the
// last position, and writes the new position into the edit. Up and Down in the edit step it too.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace copier::ui {

class UpDown : public QWidget {
 public:
  UpDown(QLineEdit& associate, int min, int max, int position, QWidget* parent);

  int Position() const { return position_; }
  // Clamped into the range; the edit keeps its text.
  void SetPosition(int position);
  void Step(int delta);

  QToolButton* Up;
  QToolButton* Down;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit& associate_;
  int min_, max_, position_;
};

}  // namespace copier::ui
