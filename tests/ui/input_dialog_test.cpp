/*
 * Tests AskValue and InputDialog by scripting their modal windows. WhenModalShown runs a callback
 * on each window once it is shown; the callback finds edits named Edit0, Edit1 and so on, types
 * text and clicks buttons with ClickButton. When OK on empty fields brings up a refusal box, a
 * second WhenModalShown, given the input window as its second argument, catches that box and
 * closes it.
 */
#include "ui/input_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <vector>

#include "engine/window_ops.h"
#include "modal_driver.h"
#include "platform/cp1251.h"
#include "ui/qt_text.h"

namespace copier::ui {
namespace {

using test::ClickButton;
using test::WhenModalShown;

// Returns nullptr past the last field, which ends the counting loops below.
QLineEdit* EditOf(QWidget& window, int field) {
  return window.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(field));
}

// Surrounding spaces are trimmed. An answer of spaces alone comes back empty, and Cancel gives an
// empty answer whatever was typed.
TEST(AskValue, ReturnsTheTrimmedAnswerOrNothing) {
  const struct {
    QString typed;
    QString press;
    std::string answer;
  } cases[] = {
      {QString::fromUtf8("  Фото 2024  "), "OkButton", "Фото 2024"_cp},
      {QStringLiteral("   "), "OkButton", ""},
      {QStringLiteral("typed"), "CancelButton", ""},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE tags each failure with the text typed and the button pressed.
    SCOPED_TRACE(c.typed.toStdString() + " " + c.press.toStdString());
    WhenModalShown([&c](QWidget& window) {
      if (QLineEdit* edit = EditOf(window, 0)) edit->setText(c.typed);
      ClickButton(window, c.press);
    });
    // The fourth argument is the field's starting text.
    EXPECT_EQ(AskValue(nullptr, {}, "Введите значение \"папка\":"_cpv, "начальное"_cpv, {}, '\0'), c.answer);
  }
}

TEST(AskValue, EmptyFieldIsRefusedAndTheWindowStays) {
  QString refusal_title, refusal_text;
  bool input_still_open = false;
  QString initial_text;
  WhenModalShown([&](QWidget& input) {
    QLineEdit* edit = EditOf(input, 0);
    initial_text = edit->text();
    edit->clear();
    // This callback is registered inside the first one, after the field is cleared, so it only
    // handles the refusal box opened over the input window. Closing that box lets the click on OK
    // return.
    WhenModalShown(
        [&](QWidget& refusal) {
          if (auto* box = qobject_cast<QMessageBox*>(&refusal)) {
            refusal_title = box->windowTitle();
            refusal_text = box->text();
          }
          refusal.close();
        },
        &input);
    ClickButton(input, "OkButton");
    // OK on the empty field is refused and the window stays open; a second try with "  5 " is
    // accepted and returns "5".
    input_still_open = input.isVisible();
    edit->setText(QStringLiteral("  5 "));
    ClickButton(input, "OkButton");
  });
  EXPECT_EQ(AskValue(nullptr, "Вопрос"_cpv, "Сколько?"_cpv, "3", {}, '\0'), "5");
  EXPECT_EQ(initial_text, QStringLiteral("3"));
  EXPECT_TRUE(input_still_open);
  EXPECT_EQ(refusal_title, ToQt(kApplicationTitle));
  EXPECT_EQ(refusal_text, QString::fromUtf8("Пожалуйста, введите требуемые данные!"));
}

TEST(InputDialog, FieldsFollowTheLongestListAndShorterListsGiveEmptyEntries) {
  // There are three labels, so three edits. The second list's '*' gives the second edit password
  // echo, and "999" is the only entry in the third list, so only the first edit gets a mask. The
  // fourth list is empty.
  const InputFields fields{{"Имя"_cp, "Пароль"_cp, "Код"_cp}, {'\0', '*'}, {"999"}, {}};
  struct Edit {
    QString mask;
    QLineEdit::EchoMode echo;
    int width;
  };
  std::vector<Edit> edits;
  bool ok_refused_while_empty = false;
  WhenModalShown([&](QWidget& window) {
    for (int field = 0; QLineEdit* edit = EditOf(window, field); ++field)
      edits.push_back({edit->inputMask(), edit->echoMode(), edit->width()});
    WhenModalShown([](QWidget& refusal) { refusal.close(); }, &window);
    ClickButton(window, "OkButton");
    ok_refused_while_empty = window.isVisible();
    // Text in the third edit alone is enough for OK to be accepted; the other two answers come
    // back empty.
    EditOf(window, 2)->setText(QStringLiteral(" x "));
    ClickButton(window, "OkButton");
  });
  // The stale entry shows that the dialog's answers replace whatever the list held before.
  LineList answers{"stale"};
  InputDialog(nullptr, {}, fields, answers);
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_FALSE(edits[0].mask.isEmpty());
  EXPECT_TRUE(edits[1].mask.isEmpty());
  EXPECT_TRUE(edits[2].mask.isEmpty());
  EXPECT_EQ(edits[0].echo, QLineEdit::Normal);
  EXPECT_EQ(edits[1].echo, QLineEdit::Password);
  EXPECT_EQ(edits[2].echo, QLineEdit::Normal);
  for (const Edit& edit : edits)
    EXPECT_EQ(edit.width, 200);
  EXPECT_TRUE(ok_refused_while_empty);
  EXPECT_EQ(answers, (LineList{"", "", "x"}));
}

TEST(InputDialog, CancelEmptiesTheAnswersAndASecondWindowLeavesThemAlone) {
  LineList inner_answers{"kept"};
  WhenModalShown([&inner_answers](QWidget& window) {
    // This nested dialog is refused while the outer one is open, so inner_answers stays as it was.
    InputDialog(nullptr, {}, InputFields{{"Второе"_cp}, {}, {}, {}}, inner_answers);
    ClickButton(window, "CancelButton");
  });
  LineList answers{"stale"};
  InputDialog(nullptr, {}, InputFields{{"Первое"_cp}, {}, {}, {"текст"_cp}}, answers);
  // Cancel leaves the answers list empty.
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(inner_answers, LineList{"kept"});
}

TEST(InputDialog, LongLabelWrapsAt700PixelsAndWidensEveryEdit) {
  std::string label;
  for (int i = 0; i < 20; ++i)
    label += "длинная подпись "_cp;
  std::vector<int> widths;
  int client_width = 0;
  WhenModalShown([&](QWidget& window) {
    for (int field = 0; QLineEdit* edit = EditOf(window, field); ++field)
      widths.push_back(edit->width());
    client_width = window.width();
    ClickButton(window, "CancelButton");
  });
  LineList answers;
  InputDialog(nullptr, {}, InputFields{{"short", label}, {}, {}, {}}, answers);
  ASSERT_EQ(widths.size(), 2u);
  // The wrapped label widens the first edit to between 600 and 700 pixels. The short label's edit
  // gets the same width, and the window is 16 pixels wider than the edits.
  EXPECT_GT(widths[0], 600);
  EXPECT_LE(widths[0], 700);
  EXPECT_EQ(widths[1], widths[0]);
  EXPECT_EQ(client_width, widths[0] + 16);
}

}  // namespace
}  // namespace copier::ui
