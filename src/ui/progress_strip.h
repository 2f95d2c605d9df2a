// The strip along the bottom of the main window on which the progress bar is drawn: fuchsia, with the bar
// in lime from the left edge over its full height.
#pragma once

#include <QLabel>

namespace copier::ui {

class ProgressStrip : public QLabel {
 public:
  explicit ProgressStrip(QWidget* parent);

  // A length of 0 or less shows no bar; a longer one than the strip fills it.
  void DrawBar(int length);
  void EraseBar() { DrawBar(0); }
  int BarLength() const { return bar_length_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int bar_length_ = 0;
};

}  // namespace copier::ui
