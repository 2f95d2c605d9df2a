// Drives modal windows from inside their own event loop: the action runs once the next modal window is
// on screen. Actions record what they see and close the window; the test asserts afterwards.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace copier::test {

// `below` is the modal window already open, when the awaited one opens on top of it.
void WhenModalShown(std::function<void(QWidget&)> action, const QWidget* below = nullptr);

// Clicks the window's button with that object name; without one the test fails and the window is closed.
void ClickButton(QWidget& window, const QString& name);

}  // namespace copier::test
