/*
 * Checks MessageDialog by running it for real. RunDialog registers an action through the modal
 * driver, and that action runs inside the dialog's own event loop. The action records the window's
 * title, size, label, picture and visible buttons into a ShownMessage, then answers with a button,
 * Enter or Escape. The test compares that snapshot and the returned number with expected values.
 * The cases cover how empty captions are dropped and buttons renumbered and centred, which kinds
 * show a picture, wrapping of long text, refusal of a nested dialog, and the sound lookup.
 */
#include "ui/message_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <string>
#include <vector>

#include "engine/window_ops.h"
#include "modal_driver.h"
#include "platform/cp1251.h"
#include "platform/system.h"
#include "support/temp_folder.h"
#include "ui/qt_text.h"
#include "ui/window_style.h"

namespace copier::ui {
namespace {

using test::ClickButton;
using test::TempFolder;
using test::WhenModalShown;

// The caption is turned back through FromQt so it compares directly with the literal captions of
// the cases; the geometry is in the window's coordinates.
struct ShownButton {
  std::string name, caption;
  QRect geometry;
};

// What a message window looked like when it came up.
struct ShownMessage {
  QString title;
  QSize client;
  QRect label;
  bool picture_visible = false;
  bool picture_drawn = false;
  std::vector<ShownButton> buttons;
};

// Children are found by object name. A missing label leaves an empty QRect, and a missing picture
// leaves both flags false. Hidden buttons are skipped, so `buttons` lists only the shown ones, in
// number order.
ShownMessage Look(QWidget& window) {
  ShownMessage shown{window.windowTitle(), window.size(), {}, false, false, {}};
  const auto* label = window.findChild<QLabel*>(QStringLiteral("Label"));
  if (label != nullptr) shown.label = label->geometry();
  const auto* picture = window.findChild<QLabel*>(QStringLiteral("Image"));
  if (picture != nullptr) {
    shown.picture_visible = picture->isVisible();
    // Tells a picture widget that is present apart from one that carries no pixmap, which the kind
    // 7 case depends on.
    shown.picture_drawn = !picture->pixmap().isNull();
  }
  // Only Button1 to Button3 are looked up, matching the three captions MessageDialog takes.
  for (int number = 1; number <= 3; ++number) {
    const auto* button = window.findChild<QAbstractButton*>(QStringLiteral("Button%1").arg(number));
    if (button != nullptr && button->isVisible()) {
      shown.buttons.push_back(
          {button->objectName().toStdString(), FromQt(button->text()), button->geometry()});
    }
  }
  return shown;
}

// Presses a button by its object name, or closes the window with the Escape key when `press` is empty.
int RunDialog(std::string_view title, std::string_view text, std::string_view caption1,
              std::string_view caption2, std::string_view caption3, int kind, const QString& press,
              ShownMessage& shown) {
  // The action must be registered before the call below, because MessageDialog does not return
  // until the window closes. `shown` is captured by reference and stays valid, since the poll
  // fires inside that blocking call.
  WhenModalShown([&shown, press](QWidget& window) {
    shown = Look(window);
    if (press.isEmpty()) {
      // An empty `press` stands for leaving by Escape; the last case expects 3 for it even with
      // only two buttons.
      QTest::keyClick(&window, Qt::Key_Escape);
    } else if (press == QStringLiteral("Enter")) {
      // Enter returns 1 in its case, so Return acts on the first shown button.
      QTest::keyClick(&window, Qt::Key_Return);
    } else {
      ClickButton(window, press);
    }
  });
  return MessageDialog(nullptr, title, text, caption1, caption2, caption3, kind, {});
}

TEST(MessageDialog, SqueezesCaptionsNumbersButtonsAndCentresThem) {
  // Empty captions are dropped and the rest are renumbered from Button1. For example, {"", "Нет",
  // ""} shows one Button1 and pressing it returns 1, while three empty captions still give one
  // button with a blank caption. For lefts, two 75-pixel buttons with an 8-pixel gap span 158, and
  // (256 − 158) / 2 = 49 puts the second one at 49 + 83 = 132.
  const struct {
    std::string_view caption1, caption2, caption3;
    QString press;
    int result;
    std::vector<std::string_view> captions;
    std::vector<int> lefts;  // in a window 256 pixels wide inside
  } cases[] = {
      {"", "Нет"_cpv, "", "Button1", 1, {"Нет"_cpv}, {91}},
      {"", "", "", "Button1", 1, {" "}, {91}},
      {"Да"_cpv, "Нет"_cpv, "", "Button2", 2, {"Да"_cpv, "Нет"_cpv}, {49, 132}},
      {"", "A", "B", "Button2", 2, {"A", "B"}, {49, 132}},
      {"A", "", "B", "Button1", 1, {"A", "B"}, {49, 132}},
      {"A", "B", "C", "Button3", 3, {"A", "B", "C"}, {7, 90, 173}},
      {"Да"_cpv, "Нет"_cpv, "", "Enter", 1, {"Да"_cpv, "Нет"_cpv}, {49, 132}},
      {"Да"_cpv, "Нет"_cpv, "", "", 3, {"Да"_cpv, "Нет"_cpv}, {49, 132}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.caption1) + "|" + std::string(c.caption2) + "|" + std::string(c.caption3));
    ShownMessage shown;
    // An empty title must come out as the application title; kind 3 is used for all cases.
    EXPECT_EQ(RunDialog({}, "Коротко"_cpv, c.caption1, c.caption2, c.caption3, 3, c.press, shown), c.result);
    EXPECT_EQ(shown.title, ToQt(kApplicationTitle));
    EXPECT_EQ(shown.client.width(), 256);
    ASSERT_EQ(shown.buttons.size(), c.captions.size());
    for (std::size_t i = 0; i < c.captions.size(); ++i) {
      EXPECT_EQ(shown.buttons[i].name, "Button" + std::to_string(i + 1));
      EXPECT_EQ(shown.buttons[i].caption, c.captions[i]);
      // Every button is 75 by 25 with its top at 48, whatever the number of buttons.
      EXPECT_EQ(shown.buttons[i].geometry, QRect(c.lefts[i], 48, 75, 25));
    }
    // The client height is the button top 48, plus the button height 25, plus an 8-pixel bottom
    // margin.
    EXPECT_EQ(shown.client.height(), 48 + 25 + 8);
  }
}

// Kinds 0 to 3 and 7 keep a visible picture, so the text starts at x 48. Kind 4 hides it and the
// text moves to the 8-pixel margin. Only kinds below 4 get a pixmap, so kind 7 shows an empty
// picture.
TEST(MessageDialog, PictureByKindAndTextBesideIt) {
  const struct {
    int kind;
    bool picture;
    int text_left;
  } cases[] = {{0, true, 48}, {1, true, 48}, {2, true, 48}, {3, true, 48}, {4, false, 8}, {7, true, 48}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ShownMessage shown;
    RunDialog("Заголовок"_cpv, "Несколько слов текста"_cpv, "OK", "", "", c.kind, "Button1", shown);
    EXPECT_EQ(shown.title, QString::fromUtf8("Заголовок"));
    EXPECT_EQ(shown.picture_visible, c.picture);
    EXPECT_EQ(shown.picture_drawn, c.kind < 4);
    EXPECT_EQ(shown.label.topLeft(), QPoint(c.text_left, 8));
  }
}

// Forty copies of the sentence must wrap. The label stays between 500 and 600 pixels wide and
// takes at least two lines, and the window widens to the label's right edge plus an 8-pixel
// margin.
TEST(MessageDialog, LongTextWrapsAt600PixelsAndWidensTheWindow) {
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "Удалить необработанный файл? "_cp;
  ShownMessage shown;
  RunDialog({}, text, "Да"_cpv, "Нет"_cpv, "", 1, "Button1", shown);
  EXPECT_LE(shown.label.width(), 600);
  EXPECT_GT(shown.label.width(), 500);
  EXPECT_GE(shown.label.height(), 2 * QFontMetrics(WindowFont()).lineSpacing());
  EXPECT_EQ(shown.client.width(), shown.label.right() + 1 + 8);
  ASSERT_EQ(shown.buttons.size(), 2u);
  EXPECT_EQ(shown.buttons[0].geometry.top(), shown.label.bottom() + 1 + 8);
  // The buttons are centred: the left button's distance from the middle equals the right button's,
  // using the same integer half-width on both sides.
  EXPECT_EQ(shown.client.width() / 2 - shown.buttons[0].geometry.left(),
            shown.buttons[1].geometry.right() + 1 - shown.client.width() / 2);
}

// The second call is made from inside the first dialog's loop. It returns 3 without waiting, since
// the action goes on to click the first window.
TEST(MessageDialog, SecondWindowIsRefusedWhileOneIsOpen) {
  int second = 0;
  QWidget* under_second = nullptr;
  WhenModalShown([&](QWidget& window) {
    second = MessageDialog(nullptr, {}, "Второе"_cpv, "Да"_cpv, "", "", 3, {});
    under_second = QApplication::activeModalWidget();
    ClickButton(window, "Button1");
  });
  EXPECT_EQ(MessageDialog(nullptr, {}, "Первое"_cpv, "Да"_cpv, "", "", 3, {}), 1);
  EXPECT_EQ(second, 3);
  EXPECT_NE(under_second, nullptr);
  // Once the first has closed, a new one opens again.
  WhenModalShown([](QWidget& window) { ClickButton(window, "Button1"); });
  EXPECT_EQ(MessageDialog(nullptr, {}, "Третье"_cpv, "Да"_cpv, "", "", 3, {}), 1);
}

// The folder and the file are made under names that look like a Windows drive path. With the
// current folder and the program folder both set to the temporary folder, no kind from 1 to 4 may
// find a sound file there.
TEST(MessageDialog, SoundsLieOnWindowsDrivesWhichNameNothingHereSoTheDialogStaysSilent) {
  const TempFolder folder;
  // Makes relative lookups land inside the temporary folder.
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.OsChild("").string())));
  // A folder named like a drive, in the current folder and in the program's, is still no drive.
  folder.MakeFolder("D:\\WINDOWS\\Media");
  folder.WriteFile("D:\\WINDOWS\\Media\\notify.wav", "RIFF");
  for (const int kind : {1, 2, 3, 4})
    EXPECT_TRUE(MessageSoundFile(kind, folder.Path()).isEmpty()) << kind;
}

}  // namespace
}  // namespace copier::ui
