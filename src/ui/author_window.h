// The hidden window about the program's author, and the watcher that opens it. From start-up to the end
// the watcher polls the held keys every 10 ms: Shift held with the chord's letter, then fourteen keys
// pressed in order, each within 5 seconds of the one before, open the window. No menu or button does.
#pragma once

#include <QObject>
#include <array>
#include <functional>

#include "ui/held_keys.h"

class QTimer;

namespace copier::ui {

class tFotoAutor : public QObject {
 public:
  // Milliseconds on a clock that only goes forward; tests pass their own.
  using Clock = std::function<double()>;

  explicit tFotoAutor(Clock clock);
  tFotoAutor();

  // One poll of the held keys, every 10 ms while the watcher runs. Opens the window, modally, when the
  // sequence is complete; the watcher rests while the window is open.
  void KeySequenceWatcherTimer();

  const HeldKeys& Keys() const { return keys_; }
  QTimer* KeySequenceWatcher;

 private:
  bool SequenceKeyHeld(std::size_t key) const;

  HeldKeys keys_;
  Clock clock_;
  // Flag 0 is the chord, flags 1 to 14 the keys of the sequence.
  std::array<bool, 15> flags_{};
  double last_progress_;
};

// The window itself: the author's picture at the right, a few words at the left and "Исчезни!" below
// them. Modal; it closes on its button, its close box, or Shift held with Esc.
void ShowAuthorWindow(const HeldKeys& keys);

}  // namespace copier::ui
