#include "ui/held_keys.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace copier::ui {

namespace {

quint64 PhysicalKey(const QKeyEvent& event) {
  if (event.nativeScanCode() != 0) return quint64{1} << 32 | event.nativeScanCode();
  return static_cast<quint32>(event.key());
}

}  // namespace

HeldKeys::HeldKeys() {
  qApp->installEventFilter(this);
  // Keys let go while another program has the keyboard never reach us: forget them all.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) held_.clear();
  });
}

HeldKeys::~HeldKeys() {
  qApp->removeEventFilter(this);
}

bool HeldKeys::IsHeld(int key) const {
  for (const auto& [physical, held] : held_) {
    if (held == key) return true;
  }
  return false;
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event) {
  // A key held down repeats as release and press pairs marked as repeats; it stays held throughout.
  if (event->type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (!key.isAutoRepeat()) Press(key);
  } else if (event->type() == QEvent::KeyRelease) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (!key.isAutoRepeat()) Release(key);
  }
  return QObject::eventFilter(watched, event);
}

void HeldKeys::Press(const QKeyEvent& event) {
  held_[PhysicalKey(event)] = event.key();
}

void HeldKeys::Release(const QKeyEvent& event) {
  held_.erase(PhysicalKey(event));
}

}  // namespace copier::ui
