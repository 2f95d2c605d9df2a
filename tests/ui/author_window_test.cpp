#include "ui/author_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <vector>

#include "modal_driver.h"

namespace copier::ui {
namespace {

using test::WhenModalShown;

constexpr int kSequence[] = {Qt::Key_F, Qt::Key_O, Qt::Key_T, Qt::Key_O, Qt::Key_A, Qt::Key_V, Qt::Key_T,
                             Qt::Key_O, Qt::Key_R, Qt::Key_3, Qt::Key_1, Qt::Key_4, Qt::Key_1, Qt::Key_5};

// QTest knows no Cyrillic keys.
void Send(QWidget& widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(type, key, modifiers);
  QApplication::sendEvent(&widget, &event);
}

// The keys go to a window of the program, where the watcher learns of them; the test moves the clock and
// makes the polls that the watcher's timer would make.
class KeyWatcherTest : public testing::Test {
 protected:
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(target, QEvent::KeyPress, key, modifiers);
  }
  void Release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(target, QEvent::KeyRelease, key, modifiers);
  }

  // Shift with the chord's letter, held for one poll.
  void Chord() {
    Press(Qt::Key_Shift, Qt::ShiftModifier);
    Press(Qt::Key_Q, Qt::ShiftModifier);
    watcher.KeySequenceWatcherTimer();
    Release(Qt::Key_Q, Qt::ShiftModifier);
    Release(Qt::Key_Shift);
    watcher.KeySequenceWatcherTimer();
  }

  // One key typed after `pause` milliseconds: held for one poll, let go for the next. Whether a window
  // opened is told by a check that closes whatever modal window is on top when the event loop runs.
  bool Type(int key, double pause = 300) {
    now += pause;
    bool opened = false;
    QTimer::singleShot(0, &target, [&opened] {
      if (QWidget* window = QApplication::activeModalWidget()) {
        opened = true;
        window->close();
      }
    });
    Press(key);
    watcher.KeySequenceWatcherTimer();
    Release(key);
    watcher.KeySequenceWatcherTimer();
    QTest::qWait(10);
    return opened;
  }

  // The sequence, with a pause of that length before the key at that place; whether the window opened.
  bool TypeSequence(std::size_t slow_key = 99, double pause = 0) {
    bool opened = false;
    for (std::size_t k = 0; k < std::size(kSequence); ++k)
      opened = Type(kSequence[k], k == slow_key ? pause : 300) || opened;
    return opened;
  }

  QWidget target;
  double now = 0;
  tFotoAutor watcher{[this] { return now; }};
};

TEST_F(KeyWatcherTest, TheSequenceOpensTheWindowOnlyBrisklyAndAfterTheChord) {
  EXPECT_FALSE(TypeSequence()) << "without the chord";
  Chord();
  EXPECT_FALSE(TypeSequence(7, 5000)) << "a pause of 5 seconds";
  Chord();
  EXPECT_FALSE(TypeSequence(0, 5000)) << "a pause of 5 seconds after the chord";
  Chord();
  EXPECT_FALSE(Type(Qt::Key_F) || Type(Qt::Key_T) || Type(Qt::Key_O)) << "keys out of order";
  for (const int key : {Qt::Key_T, Qt::Key_O, Qt::Key_A, Qt::Key_V, Qt::Key_T, Qt::Key_O, Qt::Key_R,
                        Qt::Key_3, Qt::Key_1, Qt::Key_4, Qt::Key_1})
    EXPECT_FALSE(Type(key));
  EXPECT_TRUE(Type(Qt::Key_5, 4900)) << "wrong keys cost only time";
  Chord();
  EXPECT_TRUE(TypeSequence(5, 4900));
}

TEST_F(KeyWatcherTest, TheWindowClosesOnShiftEscButNotOnEscAloneAndTheWatcherRestsMeanwhile) {
  struct Seen {
    QSize size;
    QRect picture, button, text;
    QString caption;
    bool watcher_active = true;
    bool open_after_esc = false;
    bool open_after_shift_esc = true;
  } seen;
  WhenModalShown([this, &seen](QWidget& window) {
    seen.size = window.size();
    seen.picture = window.findChild<QLabel*>(QStringLiteral("Image1"))->geometry();
    const auto* button = window.findChild<QPushButton*>(QStringLiteral("Button1"));
    seen.button = button->geometry();
    seen.caption = button->text();
    seen.text = window.findChild<QLabel*>(QStringLiteral("Text"))->geometry();
    seen.watcher_active = watcher.KeySequenceWatcher->isActive();
    Send(window, QEvent::KeyPress, Qt::Key_Escape);
    QTest::qWait(50);
    Send(window, QEvent::KeyRelease, Qt::Key_Escape);
    seen.open_after_esc = window.isVisible();
    Send(window, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    Send(window, QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
    QTest::qWait(50);
    seen.open_after_shift_esc = window.isVisible();
    Send(window, QEvent::KeyRelease, Qt::Key_Escape, Qt::ShiftModifier);
    Send(window, QEvent::KeyRelease, Qt::Key_Shift);
    if (window.isVisible()) window.close();
  });
  Chord();
  for (const int key : kSequence) {
    Press(key);
    watcher.KeySequenceWatcherTimer();
    Release(key);
  }
  EXPECT_EQ(seen.size, QSize(400, 256));
  EXPECT_EQ(seen.picture, QRect(195, 0, 205, 256));
  EXPECT_EQ(seen.button, QRect(47, 221, 100, 25));
  EXPECT_EQ(seen.caption, QString::fromUtf8("Исчезни!"));
  EXPECT_EQ(seen.text, QRect(8, 8, 179, 205));
  EXPECT_FALSE(seen.watcher_active);
  EXPECT_TRUE(seen.open_after_esc);
  EXPECT_FALSE(seen.open_after_shift_esc);
  EXPECT_TRUE(watcher.KeySequenceWatcher->isActive());
}

// On the Russian layout the same keys give Cyrillic letters.
TEST_F(KeyWatcherTest, TheSequenceWorksOnTheRussianLayout) {
  Press(Qt::Key_Shift, Qt::ShiftModifier);
  Press(u'Й', Qt::ShiftModifier);
  watcher.KeySequenceWatcherTimer();
  Release(u'Й', Qt::ShiftModifier);
  Release(Qt::Key_Shift);
  bool opened = false;
  for (const int key : {u'А', u'Щ', u'Е', u'Щ', u'Ф', u'М', u'Е', u'Щ', u'К'})
    opened = Type(key) || opened;
  for (const int key : {Qt::Key_3, Qt::Key_1, Qt::Key_4, Qt::Key_1, Qt::Key_5})
    opened = Type(key) || opened;
  EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace copier::ui
