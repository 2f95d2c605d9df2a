// Which keys are held down at this moment, learnt from the program's own key events: this system offers
// no polling of the keyboard as a whole, so a key counts as held from its press to its release in any of
// the program's windows.
#pragma once

#include <QObject>
#include <map>

class QKeyEvent;

namespace copier::ui {

class HeldKeys : public QObject {
 public:
  // Watches every key event of the application for as long as it lives.
  HeldKeys();
  ~HeldKeys() override;

  // A Qt key code: Qt::Key_Shift, Qt::Key_Escape, Qt::Key_A, a Cyrillic letter's upper-case code point.
  bool IsHeld(int key) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Press(const QKeyEvent& event);
  void Release(const QKeyEvent& event);

  // By the physical key where the system tells it, else by the key code: a digit pressed before Shift
  // is released as the sign above it, and must still be let go.
  std::map<quint64, int> held_;
};

}  // namespace copier::ui
