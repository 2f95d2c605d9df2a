/*
 * Tests TForm3, the read-error window. ApplyReadErrorWindow clamps the skip size to 1…chunk size
 * and the error count to 1…16, and writes the used values back. ShowReadErrorWindow blocks while a
 * modal-driver action types into Edit1 and Edit2, toggles CheckBox1 and presses OK or Cancel. It
 * returns a ReadErrorPolicy, which ResetReadErrorWindow sets back to defaults. Further tests check
 * path shortening, field placement and tab order.
 */
#include "ui/Unit3.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "engine/window_ops.h"
#include "modal_driver.h"
#include "platform/cp1251.h"
#include "ui/qt_text.h"

namespace copier::ui {
namespace {

using test::WhenModalShown;

// Values above the range clamp to the chunk size and to 16; values of 0 or less, or text with no
// digits, give 1. "1 024" gives 1024 and "x7" gives 7.
TEST(ReadErrorWindow, ApplyClampsBothFieldsAndShowsTheValuesUsed) {
  const struct {
    std::int64_t chunk_size;
    const char *skip_typed, *errors_typed;
    std::int64_t skip_size;
    std::int32_t errors;
  } cases[] = {
      {65536, "100000", "20", 65536, 16}, {65536, "-5", "0", 1, 1},    {65536, "abc", "", 1, 1},
      {4096, "5000", "16", 4096, 16},     {65536, "512", "3", 512, 3}, {65536, "1 024", "x7", 1024, 7},
  };
  // One window serves every case, since each apply rewrites both fields.
  TForm3 window;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skip_typed);
    window.SetChunkSize(c.chunk_size);
    window.Edit1->setText(QString::fromLatin1(c.skip_typed));
    window.Edit2->setText(QString::fromLatin1(c.errors_typed));
    window.ApplyReadErrorWindow();
    EXPECT_EQ(window.Policy().SkipSize, c.skip_size);
    EXPECT_EQ(window.Policy().ErrorsUntilPrompt, c.errors);
    // The fields show the values actually used, not the text that was typed.
    EXPECT_EQ(window.Edit1->text(), QString::number(c.skip_size));
    EXPECT_EQ(window.Edit2->text(), QString::number(c.errors));
    EXPECT_TRUE(window.Policy().BridgeReadErrors);
    EXPECT_FALSE(window.isVisible());
  }
}

// Unchecking CheckBox1 disables Edit2 at once, and PromptAgain follows the box. The path is shown
// with its backslashes turned into slashes.
TEST(ReadErrorWindow, OkAppliesTheFieldsAndTheCheckBoxGovernsTheSecondField) {
  TForm3 window;
  QString shown_path;
  bool errors_field_enabled = true;
  WhenModalShown([&](QWidget&) {
    shown_path = window.Label1->text();
    window.Edit1->setText(QStringLiteral("4096"));
    window.Edit2->setText(QStringLiteral("5"));
    window.CheckBox1->setChecked(false);
    errors_field_enabled = window.Edit2->isEnabled();
    window.Button1->click();
  });
  const ReadErrorPolicy policy = window.ShowReadErrorWindow("C:\\Данные\\файл.bin"_cpv);
  EXPECT_EQ(shown_path, QString::fromUtf8("Ошибка копирования файла:\nC:/Данные/файл.bin"));
  EXPECT_FALSE(errors_field_enabled);
  EXPECT_TRUE(policy.BridgeReadErrors);
  EXPECT_EQ(policy.SkipSize, 4096);
  EXPECT_EQ(policy.ErrorsUntilPrompt, 5);
  EXPECT_FALSE(policy.PromptAgain);
  EXPECT_FALSE(window.isVisible());
}

// Cancel still clamps the typed values (99999 becomes the chunk size 1000, and 99 becomes 16) but
// turns bridging off. The reset then restores 1, 1, bridging on and the checked box.
TEST(ReadErrorWindow, CancelStopsBridgingUntilTheReset) {
  TForm3 window;
  window.SetChunkSize(1000);
  WhenModalShown([&window](QWidget&) {
    window.Edit1->setText(QStringLiteral("99999"));
    window.Edit2->setText(QStringLiteral("99"));
    window.CheckBox1->setChecked(false);
    window.Button2->click();
  });
  const ReadErrorPolicy cancelled = window.ShowReadErrorWindow("/home/u/a.bin");
  EXPECT_FALSE(cancelled.BridgeReadErrors);
  EXPECT_EQ(cancelled.SkipSize, 1000);
  EXPECT_EQ(cancelled.ErrorsUntilPrompt, 16);
  EXPECT_FALSE(cancelled.PromptAgain);

  const ReadErrorPolicy reset = window.ResetReadErrorWindow();
  EXPECT_TRUE(reset.BridgeReadErrors);
  EXPECT_EQ(reset.SkipSize, 1);
  EXPECT_EQ(reset.ErrorsUntilPrompt, 1);
  EXPECT_TRUE(reset.PromptAgain);
  EXPECT_TRUE(window.CheckBox1->isChecked());
  EXPECT_TRUE(window.Edit2->isEnabled());
  EXPECT_EQ(window.Edit1->text(), QStringLiteral("1"));
  EXPECT_EQ(window.Edit2->text(), QStringLiteral("1"));
  EXPECT_FALSE(window.isVisible());
}

// The file's name is what the user decides on: a deep path gives up its start, never its end, and the whole
// path is there to point at.
TEST(ReadErrorWindow, ADeepPathShowsItsEndWithinTheWindowAndItsWholeAsATooltip) {
  // Six long folder names push the path well past the label's width, while the file name stays
  // whole.
  std::string deep = "/tmp";
  for (int i = 0; i < 6; ++i)
    deep += "/Очень длинное имя папки для проверки окна"_cp;
  const std::string name = "/повреждённый файл с длинным именем.bin"_cp;
  const struct {
    std::string path;
    bool shortened;
  } cases[] = {{deep + name, true}, {"/home/u/a.bin", false}};
  TForm3 window;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    QString shown, tooltip;
    QRect label;
    WhenModalShown([&](QWidget&) {
      shown = window.Label1->text();
      tooltip = window.Label1->toolTip();
      label = window.Label1->geometry();
      window.Button1->click();
    });
    window.ShowReadErrorWindow(c.path);
    const QString caption = QString::fromUtf8("Ошибка копирования файла:\n");
    ASSERT_TRUE(shown.startsWith(caption)) << shown.toStdString();
    const QString path_line = shown.mid(caption.size());
    // The tooltip always holds the full path, shortened or not.
    EXPECT_EQ(tooltip.toStdString(), ToQt(c.path).toStdString());
    if (c.shortened) {
      EXPECT_TRUE(path_line.startsWith(QStringLiteral("..."))) << path_line.toStdString();
      EXPECT_TRUE(path_line.endsWith(ToQt(name))) << path_line.toStdString();
    } else {
      EXPECT_EQ(path_line.toStdString(), ToQt(c.path).toStdString());
    }
    // The shown line must fit the label's width, and the label's right edge must leave at least
    // its left margin.
    EXPECT_LE(QFontMetrics(window.Label1->font()).horizontalAdvance(path_line), label.width());
    EXPECT_LE(label.right(), window.width() - label.left()) << "the label stays inside the window";
  }
}

// The copy waits for the window: every way out of it is an answer, and the ways that are not "OK" are
// "Отмена".
TEST(ReadErrorWindow, EscapeAndACloseRequestActAsCancel) {
  // Escape goes to the focused child if there is one, as a real keypress would. If a way fails to
  // hide the window, the action clicks OK so the blocking call returns and `left` reports the
  // failure.
  const struct {
    const char* name;
    std::function<void(TForm3&)> leave;
  } ways[] = {
      {"Esc",
       [](TForm3& window) {
         QWidget* focus = QApplication::focusWidget();
         QTest::keyClick(focus != nullptr ? focus : &window, Qt::Key_Escape);
       }},
      {"close box", [](TForm3& window) { window.close(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    TForm3 window;
    bool left = false;
    WhenModalShown([&](QWidget&) {
      window.Edit1->setText(QStringLiteral("512"));
      way.leave(window);
      left = !window.isVisible();
      if (!left) window.Button1->click();
    });
    const ReadErrorPolicy policy = window.ShowReadErrorWindow("/home/u/a.bin");
    EXPECT_TRUE(left);
    // The typed 512 is applied even when leaving this way, while bridging is turned off.
    EXPECT_EQ(policy.SkipSize, 512);
    EXPECT_FALSE(policy.BridgeReadErrors);
  }
}

// The skip field lies in the blanks after "Пропускать", covering no letter of the caption.
TEST(ReadErrorWindow, TheSkipFieldLiesInTheGapOfItsCaption) {
  // Edit1 must sit between the end of "Пропускать" and the start of "байт", with a width of 33,
  // and the caption's first line must fit the label.
  TForm3 window;
  const QFontMetrics metrics(window.Label2->font());
  const QString caption = window.Label2->text();
  const int lead_end = window.Label2->x() + metrics.horizontalAdvance(QString::fromUtf8("Пропускать"));
  const int unit_start = window.Label2->x() +
                         metrics.horizontalAdvance(caption.left(caption.indexOf(QString::fromUtf8("байт"))));
  EXPECT_GT(window.Edit1->x(), lead_end);
  EXPECT_LT(window.Edit1->geometry().right(), unit_start);
  EXPECT_EQ(window.Edit1->width(), 33);
  EXPECT_LE(metrics.horizontalAdvance(caption.left(caption.indexOf(QLatin1Char('\n')))),
            window.Label2->width())
      << "the first line fits the label";
}

// Follows the focus chain past the widgets that take no focus from Tab.
const QWidget* NextTabStop(const QWidget* widget) {
  do {
    widget = widget->nextInFocusChain();
  } while ((widget->focusPolicy() & Qt::TabFocus) == 0);
  return widget;
}

// The window has a fixed size of 307 by 178. Tab cycles Edit1, CheckBox1, Edit2, OK, Cancel and
// back to Edit1, and Button1 is the default, so Enter presses OK.
TEST(ReadErrorWindow, CaptionAndTabOrder) {
  TForm3 window;
  EXPECT_EQ(window.windowTitle(), ToQt(kApplicationTitle));
  EXPECT_EQ(window.size(), QSize(307, 178));
  const QWidget* order[] = {window.Edit1,   window.CheckBox1, window.Edit2,
                            window.Button1, window.Button2,   window.Edit1};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    EXPECT_EQ(NextTabStop(order[i]), order[i + 1]) << i;
  EXPECT_TRUE(window.Button1->isDefault());
}

}  // namespace
}  // namespace copier::ui
