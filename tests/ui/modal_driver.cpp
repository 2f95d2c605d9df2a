/*
 * Lets tests act on a modal window from inside its event loop. A 5 ms timer, parented to the
 * application, looks for the active modal widget. On the first visible one other than `below`, it
 * stops, schedules its own deletion and runs the action once. ClickButton presses a child button
 * by its object name; if there is none, it records a failure and closes the window so the blocking
 * call returns.
 */
#include "modal_driver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

namespace copier::test {

void WhenModalShown(std::function<void(QWidget&)> action, const QWidget* below) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, action = std::move(action), below] {
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr || window == below || !window->isVisible()) return;
    // The timer stops before the action runs, so an action that opens or waits on another modal
    // window cannot trigger it again.
    poll->stop();
    // deleteLater is used because this code is running inside the timer's own timeout slot.
    poll->deleteLater();
    action(*window);
  });
  poll->start(5);
}

void ClickButton(QWidget& window, const QString& name) {
  auto* button = window.findChild<QAbstractButton*>(name);
  if (button != nullptr) {
    button->click();
  } else {
    ADD_FAILURE() << "no button " << name.toStdString();
    window.close();
  }
}

}  // namespace copier::test
