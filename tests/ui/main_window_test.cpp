/*
 * Drives the copier's main window (TForm1) through its widgets as a user would, checking its
 * layout, the rules that enable fields, what reaches the settings file and whole copy runs. The
 * MainWindowTest fixture builds each window with its timer stopped, so a test advances an
 * operation only by calling Timer1Timer itself; TickToTheEnd repeats that until the driver's
 * RunState reaches Stop. Modal windows (the review, messages, questions, file dialogs) are
 * answered by callbacks armed with WhenModalShown, so each callback must be armed before the
 * action that opens its window. CopyThroughTheWindow adds a source tree under the temporary
 * folder, which its tests type into the fields. What a window stored is checked by opening a
 * second window after the first has gone out of scope.
 */
#include "ui/Unit1.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>

#include "common/text_file.h"
#include "engine/settings_file.h"
#include "file_dialog_look.h"
#include "modal_driver.h"
#include "platform/cp1251.h"
#include "platform/name_escape.h"
#include "platform/system.h"
#include "support/settings_support.h"
#include "support/temp_folder.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/progress_strip.h"
#include "ui/qt_text.h"
#include "ui/up_down.h"
#include "ui/window_style.h"

namespace copier::ui {
namespace {

using test::ClickButton;
using test::ShownFilters;
using test::TempFolder;
using test::WhenModalShown;

// The source's Cyrillic literals are UTF-8, so this turns them into the QString the widgets show.
QString Qt8(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Types the text as the keyboard would, one key event per character (QTest knows no Cyrillic keys).
void TypeText(QWidget* widget, const QString& text) {
  // The key code is the upper-case character's code point, while the event's text carries the
  // character itself, lower case included; both events go through sendEvent, so the widget handles
  // each key before the next is sent.
  for (const QChar character : text) {
    const int key = character.toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(widget, &release);
  }
}

// An empty memo gives a list with one empty string, not an empty list, since split keeps empty
// parts.
QStringList Lines(const QPlainTextEdit& memo) {
  return memo.toPlainText().split(QLatin1Char('\n'));
}

// Converts each stored log line with ToQt so the log's own lines compare directly with the memo's.
QStringList Lines(const LineList& lines) {
  QStringList shown;
  for (const std::string& line : lines)
    shown.append(ToQt(line));
  return shown;
}

// The names the dialog lists in its folder, once its background listing has them.
QStringList ListedNames(const QFileDialog& dialog, int expected) {
  const auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
  QStringList names;
  // A listing that never completes shows in the names compared afterwards.
  static_cast<void>(QTest::qWaitFor(
      [&] {
        // Cleared on each poll, so a listing read while still filling is not counted twice.
        names.clear();
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row)
          names.append(list->model()->index(row, 0, root).data().toString());
        // qWaitFor processes events between polls, which lets the dialog's model fill in; the wait
        // ends once the count matches or after three seconds.
        return names.size() == expected;
      },
      3000));
  // Sorted so that the comparison does not depend on the order the model lists the entries in.
  names.sort();
  return names;
}

// Each test gets its own temporary folder; its "program" subfolder serves as the program folder,
// where the settings file and job files are kept.
class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    temp.MakeFolder("program");
    // Closing the window must not end the test program.
    QApplication::setQuitOnLastWindowClosed(false);
  }
  // Restores Qt's default so the setting does not outlive the test.
  void TearDown() override { QApplication::setQuitOnLastWindowClosed(true); }

  // The window as the program creates it, with the timer stopped: the test ticks by hand.
  std::unique_ptr<TForm1> NewWindow(const std::string& program_folder) {
    auto window = std::make_unique<TForm1>(program_folder);
    // With the timer stopped, nothing advances between the test's own Timer1Timer calls, so each
    // tick's effect can be checked.
    window->Timer1->stop();
    return window;
  }
  std::unique_ptr<TForm1> NewWindow() { return NewWindow(temp.Child("program")); }

  // EXPECT_TRUE rather than ASSERT_TRUE, since a fatal assertion cannot return from a function
  // with a value; on failure the lines loaded so far are returned.
  LineList SettingsFile() const {
    LineList lines;
    EXPECT_TRUE(LoadTextFile(lines, temp.Child("program\\Программа.ini"_cpv)));
    return lines;
  }

  // Presses "Выполнить" in the review window when it opens.
  static void ExecuteWhenReviewShown(TForm1& window) {
    // The callback fails the test if any window other than the review (Form2) is the first modal
    // shown, and answers it with Button10 in either case.
    WhenModalShown([&window](QWidget& shown) {
      EXPECT_EQ(&shown, window.Form2) << "another window opened before the review";
      window.Form2->Button10->click();
    });
  }

  static void TickToTheEnd(TForm1& window) {
    // The bound of 100000 ticks turns a driver that never stops into the assertion failure below
    // instead of a hung test.
    for (int tick = 0; tick < 100000 && window.State().Driver.RunState != RunStateValue::Stop; ++tick)
      window.Timer1Timer();
    ASSERT_EQ(window.State().Driver.RunState, RunStateValue::Stop);
  }

  // Presses "Выполнить" in the review window when it opens, then ticks until the operation has ended.
  static void RunToTheEnd(TForm1& window) {
    ExecuteWhenReviewShown(window);
    TickToTheEnd(window);
  }

  TempFolder temp;
};

// The folder an installed program falls back on is hard to guess; one named on the command line is not.
TEST_F(MainWindowTest, TheTitleNamesTheProgramFolderOnlyWhenItIsTheUsersDataFolder) {
  // getenv's pointer may not survive the setenv below, so the old value is copied into previous
  // before it is replaced.
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string previous = saved == nullptr ? "" : saved;
  setenv("XDG_DATA_HOME", temp.OsChild("data").c_str(), 1);
  // The data folder does not exist yet and the program folder is temp's "program", so the title
  // names no folder.
  EXPECT_EQ(NewWindow()->windowTitle(), Qt8("Копирование файлов"));
  // With data\copier present, a window whose program folder is that folder shows it after an em
  // dash, as the operating system spells the path.
  temp.MakeFolder("data\\copier");
  const QString folder = QString::fromStdString(temp.OsChild("data\\copier").string());
  EXPECT_EQ(NewWindow(temp.Child("data\\copier"))->windowTitle(), Qt8("Копирование файлов — ") + folder);
  // The variable is removed when it was absent before and put back otherwise; failing EXPECTs do
  // not return, so this always runs.
  if (saved == nullptr) {
    unsetenv("XDG_DATA_HOME");
  } else {
    setenv("XDG_DATA_HOME", previous.c_str(), 1);
  }
}

TEST_F(MainWindowTest, FirstStartWithoutSettingsFileShowsAndWritesTheDefaults) {
  const auto window = NewWindow();
  // The settings file written on a first start must equal the defaults exactly, line for line.
  EXPECT_EQ(SettingsFile(), test::kDefaultSettingsFile);
  EXPECT_EQ(window->windowTitle(), Qt8("Копирование файлов"));
  EXPECT_EQ(window->size(), QSize(695, 484));
  EXPECT_TRUE(window->RadioButton1->isChecked());
  EXPECT_EQ(window->Edit1->text(), QString());
  EXPECT_EQ(window->Edit2->text(), QString());
  EXPECT_EQ(window->Edit3->text(), QStringLiteral("65536"));
  EXPECT_EQ(window->Edit4->text(), QStringLiteral("50"));
  EXPECT_EQ(window->Edit5->text(), QStringLiteral("0"));
  EXPECT_EQ(window->Edit6->text(), QStringLiteral("2000"));
  EXPECT_EQ(window->Edit7->text(), QStringLiteral("_"));
  EXPECT_EQ(window->Edit8->text(), QStringLiteral("3"));
  EXPECT_EQ(window->UpDown1->Position(), 3);
  EXPECT_TRUE(window->Memo2->toPlainText().isEmpty());
  EXPECT_TRUE(window->Memo3->toPlainText().isEmpty());
  const QCheckBox* boxes[] = {window->CheckBox1, window->CheckBox2, window->CheckBox3,
                              window->CheckBox4, window->CheckBox5, window->CheckBox6};
  // Only CheckBox1 and CheckBox5 start ticked.
  const bool ticked[] = {true, false, false, false, true, false};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(boxes[i]->isChecked(), ticked[i]) << "CheckBox" << i + 1;
  // With neither numbering box (CheckBox2, CheckBox3) ticked, the numbering fields start disabled.
  EXPECT_FALSE(window->Edit7->isEnabled());
  EXPECT_FALSE(window->Edit8->isEnabled());
  EXPECT_FALSE(window->UpDown1->isEnabled());
  // The error panel stays hidden until an operation ends with errors.
  EXPECT_TRUE(window->Panel3->isHidden());
  EXPECT_EQ(window->Label21->text(), Qt8("Текущие операции:"));
  // No operation has been started, so the driver is still in its Empty state.
  EXPECT_EQ(window->State().Driver.RunState, RunStateValue::Empty);
  EXPECT_FALSE(window->State().Driver.CloseRequested);
  EXPECT_EQ(window->State().ProgramFolder, temp.Child("program"));
}

// Every control at its place, in its parent's coordinates; the labels that fit their text by their
// left and top.
TEST_F(MainWindowTest, ControlsStandWhereTheWindowsDesignPutsThem) {
  const auto window = NewWindow();
  const struct {
    const char* name;
    QRect place;
  } controls[] = {
      {"RadioButton1", {8, 8, 113, 17}},   {"RadioButton2", {168, 8, 113, 17}},
      {"RadioButton3", {320, 8, 113, 17}}, {"Edit1", {152, 32, 225, 21}},
      {"Button1", {384, 32, 75, 25}},      {"Edit2", {152, 64, 225, 21}},
      {"Button2", {384, 64, 75, 25}},      {"Edit3", {88, 96, 81, 21}},
      {"Edit4", {272, 96, 33, 21}},        {"Button3", {384, 96, 75, 25}},
      {"Button4", {384, 216, 75, 25}},     {"Button5", {384, 248, 75, 25}},
      {"Panel2", {464, 24, 225, 249}},     {"Label20", {0, 279, 695, 18}},
      {"Panel1", {0, 297, 695, 187}},      {"Label22", {8, 8, 218, 26}},
      {"Memo2", {8, 40, 220, 145}},        {"Label23", {237, 8, 211, 26}},
      {"Memo3", {237, 40, 220, 145}},      {"Edit5", {480, 24, 57, 21}},
      {"Edit6", {560, 24, 57, 21}},        {"CheckBox1", {464, 48, 225, 17}},
      {"CheckBox2", {464, 64, 185, 17}},   {"Edit7", {464, 96, 73, 21}},
      {"Edit8", {544, 96, 81, 21}},        {"UpDown1", {625, 96, 16, 21}},
      {"CheckBox3", {464, 120, 185, 17}},  {"CheckBox4", {464, 136, 233, 17}},
      {"CheckBox5", {464, 152, 161, 17}},  {"CheckBox6", {464, 168, 209, 17}},
  };
  // Shown first, so the geometry compared is that of the displayed window.
  window->show();
  for (const auto& control : controls) {
    // findChild searches all descendants by object name, so nested controls such as Memo2 inside
    // Panel1 are found as well.
    const auto* widget = window->findChild<QWidget*>(QString::fromLatin1(control.name));
    // A missing control stops the test rather than dereferencing null in the next check.
    ASSERT_NE(widget, nullptr) << control.name;
    EXPECT_EQ(widget->geometry(), control.place) << control.name;
  }
  // The log panel fills Panel2, below the error selector once that shows.
  EXPECT_EQ(window->Memo1->geometry(), QRect(0, 0, 225, 249));
  // Ending with one error category shows the selector; processEvents lets the panel lay itself out
  // anew.
  window->ShowOperationEnded({"Не удалены папки:"_cpv});
  QApplication::processEvents();
  // The selector takes the top 21 pixels of Panel2 and Memo1 moves down by as much: 249 - 21 = 228
  // pixels left for the log.
  EXPECT_EQ(window->ComboBox1->mapTo(window->Panel2, QPoint()), QPoint(0, 0));
  EXPECT_EQ(window->ComboBox1->size(), QSize(225, 21));
  EXPECT_EQ(window->Memo1->geometry(), QRect(0, 21, 225, 228));

  const struct {
    const char* name;
    QPoint place;
  } labels[] = {
      {"Label1", {8, 32}},   {"Label2", {8, 64}},   {"Label3", {8, 128}},    {"Label4", {8, 142}},
      {"Label5", {8, 158}},  {"Label6", {48, 156}}, {"Label7", {8, 174}},    {"Label8", {8, 188}},
      {"Label9", {8, 202}},  {"Label10", {8, 218}}, {"Label11", {112, 216}}, {"Label12", {8, 234}},
      {"Label13", {8, 248}}, {"Label14", {8, 262}}, {"Label21", {464, 8}},   {"Label25", {464, 80}},
      {"Label19", {8, 96}},  {"Label24", {464, 8}},
  };
  // Labels are compared by position only, since their size follows their text.
  for (const auto& label : labels) {
    const auto* widget = window->findChild<QLabel*>(QString::fromLatin1(label.name));
    ASSERT_NE(widget, nullptr) << label.name;
    EXPECT_EQ(widget->pos(), label.place) << label.name;
  }
  // Label6 (the current file) and Label11 are bold at 13 pixels, against the 11 pixels of an
  // ordinary label such as Label3.
  for (QLabel* emphasised : {window->Label6, window->Label11}) {
    EXPECT_TRUE(emphasised->font().bold());
    EXPECT_EQ(emphasised->font().pixelSize(), 13);
  }
  EXPECT_EQ(window->Label6->palette().color(QPalette::WindowText), QColor(255, 0, 255));
  EXPECT_EQ(window->Label11->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(window->Label20->palette().color(QPalette::Window), QColor(255, 0, 255));
  EXPECT_EQ(window->Label3->font().pixelSize(), 11);
}

// A caption's blanks leave room for the edits laid over it: no word of the caption may lie under one.
TEST_F(MainWindowTest, CaptionsAreNeitherHiddenUnderTheirEditsNorCutOff) {
  // Label19 carries the caption laid under Edit3 and Edit4, Label24 the one under Edit5 and Edit6.
  const auto window = NewWindow();
  const struct {
    QLabel* label;
    std::vector<QLineEdit*> edits;
  } captions[] = {{window->Label19, {window->Edit3, window->Edit4}},
                  {window->Label24, {window->Edit5, window->Edit6}}};
  for (const auto& [label, edits] : captions) {
    const QFontMetrics metrics(label->font());
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    const QString last = lines.last();
    // Only the last line holds the blanks, so its top is the label's top plus one line height per
    // line above it; for a two-line caption that is y plus one height.
    const int top = label->y() + metrics.height() * static_cast<int>(lines.size() - 1);
    // Walks the last line word by word, skipping blanks; each word's rectangle starts at the
    // advance of the text before it, so a word that runs into an edit's geometry fails.
    for (qsizetype start = 0; start < last.size();) {
      if (last[start] == QLatin1Char(' ')) {
        ++start;
        continue;
      }
      qsizetype end = start;
      while (end < last.size() && last[end] != QLatin1Char(' '))
        ++end;
      const QRect word(label->x() + metrics.horizontalAdvance(last.left(start)), top,
                       metrics.horizontalAdvance(last.mid(start, end - start)), metrics.height());
      for (const QLineEdit* edit : edits)
        EXPECT_FALSE(word.intersects(edit->geometry())) << last.mid(start, end - start).toStdString();
      start = end;
    }
  }
  // Nor is any caption cut off by its label's size.
  for (const QLabel* label : window->findChildren<QLabel*>()) {
    const QSize text = FittedTextSize(label->font(), label->text(), label->wordWrap() ? label->width() : 0);
    EXPECT_LE(text.width(), label->width()) << label->objectName().toStdString();
    EXPECT_LE(text.height(), label->height()) << label->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, NumberingFieldsAreOpenExactlyWhileANumberingBoxIsTicked) {
  {
    const auto window = NewWindow();
    const struct {
      bool add, remove;
    } cases[] = {{false, true}, {false, false}, {true, false}, {true, true}, {false, true}, {false, false}};
    for (const auto& c : cases) {
      // A box is clicked only when its state differs, so each click brings it to the wanted state.
      if (window->CheckBox2->isChecked() != c.add) window->CheckBox2->click();
      if (window->CheckBox3->isChecked() != c.remove) window->CheckBox3->click();
      const bool open = c.add || c.remove;
      EXPECT_EQ(window->Edit7->isEnabled(), open) << c.add << c.remove;
      EXPECT_EQ(window->Edit8->isEnabled(), open) << c.add << c.remove;
      EXPECT_EQ(window->UpDown1->isEnabled(), open) << c.add << c.remove;
    }
    // After the last case both boxes are clear; this ticks CheckBox3 again so the settings stored
    // by the start below have it ticked.
    window->CheckBox3->click();
    window->Edit7->setText(QStringLiteral("-"));
    // A source folder that does not exist makes "Выполнить" refuse with a message, which the
    // callback records and closes.
    window->Edit1->setText(QStringLiteral("/nonexistent-source"));
    window->Edit2->setText(ToQt(temp.TypedPath("out")));
    QString refusal;
    WhenModalShown([&refusal](QWidget& message) {
      refusal = dynamic_cast<QMessageBox&>(message).text();
      message.close();
    });
    window->Button3->click();
    EXPECT_EQ(refusal, Qt8("Неверно указана исходная папка: /nonexistent-source"));
    // The seventeenth line of the settings file still holds Edit7's default "_", not the "-" typed
    // above.
    EXPECT_EQ(SettingsFile()[15], "Edit7.Text=_");  // a refused start stores nothing
    // With an existing source folder the start goes ahead, and the settings it stores are what the
    // reopened window below shows.
    window->Edit1->setText(ToQt(temp.TypedPath("program")));
    window->Button3->click();
    EXPECT_EQ(window->State().Driver.RunState, RunStateValue::Process);
  }
  // Loading the settings ticks the box as a click does, so the rule holds from the first display.
  const auto reopened = NewWindow();
  EXPECT_TRUE(reopened->CheckBox3->isChecked());
  EXPECT_TRUE(reopened->Edit7->isEnabled());
  EXPECT_TRUE(reopened->UpDown1->isEnabled());
  EXPECT_EQ(reopened->Edit7->text(), QStringLiteral("-"));
}

TEST_F(MainWindowTest, TheSpinnerStepsWithinOneToTenButATypedCountIsNotLimited) {
  {
    const auto window = NewWindow();
    window->CheckBox2->click();
    // From the default of 3, twelve steps up stop at 10 and twelve steps down at 1.
    for (int i = 0; i < 12; ++i)
      window->UpDown1->Up->click();
    EXPECT_EQ(window->Edit8->text(), QStringLiteral("10"));
    for (int i = 0; i < 12; ++i)
      window->UpDown1->Down->click();
    EXPECT_EQ(window->Edit8->text(), QStringLiteral("1"));
    window->Edit8->setText(QStringLiteral("7"));
    window->UpDown1->Up->click();
    EXPECT_EQ(window->Edit8->text(), QStringLiteral("8"));  // a step starts from a count typed in range

    window->Edit8->clear();
    // Typed by keys, "25" reaches the options unchanged and is stored on the next start.
    QTest::keyClicks(window->Edit8, QStringLiteral("25"));
    EXPECT_EQ(window->Options().NumberDigits, "25");
    window->Edit1->setText(ToQt(temp.TypedPath("program")));
    window->Edit2->setText(ToQt(temp.TypedPath("out")));
    window->Button3->click();
    EXPECT_EQ(window->State().SettingsLines.back(), "Edit8.Text=25");
  }
  const auto reopened = NewWindow();
  EXPECT_EQ(reopened->Edit8->text(), QStringLiteral("25"));  // the stored text as it is
  // The reopened spinner holds the typed count clamped to its range: 25 gives position 10.
  EXPECT_EQ(reopened->UpDown1->Position(), 10);
  reopened->UpDown1->Up->click();
  // A step up from position 10 has nowhere to go and writes 10 over the stored 25.
  EXPECT_EQ(reopened->Edit8->text(), QStringLiteral("10"));
  reopened->Edit8->setText(QStringLiteral("0"));
  reopened->UpDown1->Down->click();
  // "0" typed out of range leaves the position at 10, so one step down gives 9.
  EXPECT_EQ(reopened->Edit8->text(), QStringLiteral("9"));  // from the last position, not from 0
}

TEST_F(MainWindowTest, CancelWhileIdleClosesTheWindowOneTickLater) {
  // Both ways of closing run in separate windows, and in both the window stays visible until the
  // next tick.
  for (const bool close_box : {false, true}) {
    SCOPED_TRACE(close_box ? "close box" : "Отмена");
    const auto window = NewWindow();
    window->show();
    if (close_box) {
      window->close();
    } else {
      QTest::mouseClick(window->Button5, Qt::LeftButton);
    }
    EXPECT_TRUE(window->isVisible());
    window->Timer1Timer();
    EXPECT_FALSE(window->isVisible());
  }
}

// The timer of the running program: the first tick after "Отмена" closes the window.
TEST_F(MainWindowTest, TheWindowsOwnTimerDrivesTheDriver) {
  // Built directly rather than through NewWindow, so the window's own timer keeps running.
  const auto window = std::make_unique<TForm1>(temp.Child("program"));
  window->show();
  EXPECT_TRUE(window->Timer1->isActive());
  EXPECT_EQ(window->Timer1->interval(), 10);
  window->Button5->click();
  // qWaitFor processes events, which lets the 10 ms timer fire and carry out the close.
  EXPECT_TRUE(QTest::qWaitFor([&window] { return !window->isVisible(); }, 2000));
}

class CopyThroughTheWindow : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Four files in three folders plus an empty folder; the .bak file matches a forbidden pattern
    // typed by TypeOptions, and the empty folder must still be created.
    temp.MakeFolder("Фото\\2010"_cpv);
    temp.MakeFolder("Фото\\Отпуск"_cpv);
    temp.WriteFile("Фото\\письмо.txt"_cpv, "Письмо маме");
    temp.WriteFile("Фото\\2010\\снимок.jpg"_cpv, std::string(300000, 'j'));
    temp.WriteFile("Фото\\Отпуск\\море.jpg"_cpv, std::string(20000, 's'));
    temp.WriteFile("Фото\\Отпуск\\заметки.bak"_cpv, "черновик");
    temp.MakeFolder("Фото\\пустая папка"_cpv);
  }

  // Source Фото, target Архив, and two forbidden patterns on separate lines of Memo3; Return
  // inside Memo3 starts a new line, as the stored "*.tmp\n*.bak" shows.
  void TypeOptions(TForm1& window) {
    TypeText(window.Edit1, ToQt(temp.TypedPath("Фото"_cpv)));
    TypeText(window.Edit2, ToQt(temp.TypedPath("Архив"_cpv)));
    TypeText(window.Memo3, QStringLiteral("*.tmp"));
    QTest::keyClick(window.Memo3, Qt::Key_Return);
    TypeText(window.Memo3, QStringLiteral("*.bak"));
  }
};

TEST_F(CopyThroughTheWindow, AWholeCopyRunsFromTheButtonsThroughTheReviewWindow) {
  {
    const auto window = NewWindow();
    window->show();
    TypeOptions(*window);
    QTest::mouseClick(window->Button3, Qt::LeftButton);
    // While the operation runs, the folder fields and mode buttons are locked, while the update
    // interval, Memo2 and "Отмена" stay usable.
    EXPECT_FALSE(window->Edit1->isEnabled());
    EXPECT_FALSE(window->RadioButton2->isEnabled());
    EXPECT_TRUE(window->Edit4->isEnabled());
    EXPECT_TRUE(window->Memo2->isEnabled());
    EXPECT_TRUE(window->Button5->isEnabled());
    RunToTheEnd(*window);

    // Copies land under the target in a folder named after the source folder, Архив\Фото.
    EXPECT_EQ(temp.ReadFile("Архив\\Фото\\2010\\снимок.jpg"_cpv), std::string(300000, 'j'));
    EXPECT_EQ(temp.ReadFile("Архив\\Фото\\Отпуск\\море.jpg"_cpv), std::string(20000, 's'));
    EXPECT_EQ(temp.ReadFile("Архив\\Фото\\письмо.txt"_cpv), "Письмо маме");
    EXPECT_FALSE(std::filesystem::exists(temp.OsChild("Архив\\Фото\\Отпуск\\заметки.bak"_cpv)));
    EXPECT_TRUE(std::filesystem::is_directory(temp.OsChild("Архив\\Фото\\пустая папка"_cpv)));

    EXPECT_EQ(Lines(*window->Memo1), Lines(window->State().Log.Lines()));
    EXPECT_EQ(Lines(*window->Memo1).last(), Qt8("Операция завершена успешно!"));
    // Three of the four files in the tree are copied; the .bak one is left out.
    EXPECT_EQ(window->Label3->text(), Qt8("Количество обработанных файлов: 3 / 3 из 4"));
    EXPECT_TRUE(window->Label6->text().isEmpty());
    // The progress strip ends at the window's full width of 695 pixels.
    EXPECT_EQ(window->Label20->BarLength(), 695);
    EXPECT_TRUE(window->Panel3->isHidden());
    EXPECT_TRUE(window->Edit1->isEnabled());
    EXPECT_TRUE(window->RadioButton2->isEnabled());
    EXPECT_FALSE(window->Edit7->isEnabled());  // the numbering rule after the unlock

    LineList results;
    // The results file the driver wrote holds the job list, and lies in the program folder.
    ASSERT_TRUE(LoadTextFile(results, window->State().Driver.ResultsFilePath));
    EXPECT_EQ(results, window->State().JobList);
    EXPECT_TRUE(window->State().Driver.ResultsFilePath.starts_with(temp.Child("program\\")));
  }
  // What was typed comes back at the next start.
  const auto reopened = NewWindow();
  EXPECT_EQ(reopened->Edit1->text(), ToQt(temp.TypedPath("Фото"_cpv)));
  EXPECT_EQ(reopened->Edit2->text(), ToQt(temp.TypedPath("Архив"_cpv)));
  EXPECT_TRUE(reopened->Memo2->toPlainText().isEmpty());
  EXPECT_EQ(reopened->Memo3->toPlainText(), QStringLiteral("*.tmp\n*.bak"));
  // The seventh settings line holds both forbidden patterns joined by '|'.
  EXPECT_EQ(SettingsFile()[6], "Список файлов для запрета=*.tmp|*.bak"_cp);
}

// Names of this system that the code page cannot spell or a job line cannot carry, through the window:
// each copied byte for byte, and the log and the review lists show them as they are.
TEST_F(MainWindowTest, EveryNameIsCopiedAndShownAsItIsInTheLogAndTheReview) {
  const std::filesystem::path source = temp.OsChild("src");
  const struct {
    std::string name;
    const char* shown;
  } names[] = {{"Café", "Café"},
               {"日本", "日本"},
               {"😀", "😀"},
               {"a<b>", "a<b>"},
               {"bad\xFF", "bad\uFFFD"},
               {"line\nfeed", "line\u240Afeed"},
               {"say \"hi\"", "say \"hi\""},
               {"back\\slash", "back\\slash"}};
  // Every name is written at the top and again in a subfolder, each file holding its own name, so
  // the byte comparison below proves which source each copy came from.
  std::filesystem::create_directories(source / "Łódź");
  for (const auto& [name, shown] : names) {
    std::ofstream(source / name) << name;
    std::ofstream(source / "Łódź" / name) << name;
  }
  const auto window = NewWindow();
  TypeText(window->Edit1, QString::fromStdString(source.string()));
  TypeText(window->Edit2, QString::fromStdString(temp.OsChild("dst").string()));
  QStringList reviewed;
  // Reads all three review lists before pressing Button10, since the review closes once the
  // operation goes on.
  WhenModalShown([&window, &reviewed](QWidget&) {
    for (const QListView* list :
         {window->Form2->ListBox1, window->Form2->ListBox2, window->Form2->ListBox3}) {
      for (int row = 0; row < list->model()->rowCount(); ++row)
        reviewed.append(list->model()->index(row, 0).data().toString());
    }
    window->Form2->Button10->click();
  });
  window->Button3->click();
  TickToTheEnd(*window);

  const QString log = window->Memo1->toPlainText();
  EXPECT_EQ(Lines(*window->Memo1).last(), Qt8("Операция завершена успешно!")) << log.toStdString();
  // No "&#x" escape may reach the log panel.
  EXPECT_FALSE(log.contains(QStringLiteral("&#x"))) << log.toStdString();
  const QString review = reviewed.join(QLatin1Char('\n'));
  for (const auto& [name, shown] : names) {
    for (const std::filesystem::path& copy :
         {temp.OsChild("dst/src") / name, temp.OsChild("dst/src") / "Łódź" / name}) {
      std::ifstream in(copy, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), name);
    }
    EXPECT_TRUE(log.contains(Qt8(shown))) << shown;
    EXPECT_TRUE(review.contains(Qt8(shown))) << shown << "\n" << review.toStdString();
  }
}

TEST_F(CopyThroughTheWindow, PickingAnErrorCategoryReplacesTheLogWithItsPaths) {
  // письмо.txt and море.jpg already stand in the target, and the run is expected to end with
  // errors and one category naming both.
  temp.MakeFolder("Архив\\Фото\\Отпуск"_cpv);
  temp.WriteFile("Архив\\Фото\\письмо.txt"_cpv, "old");
  temp.WriteFile("Архив\\Фото\\Отпуск\\море.jpg"_cpv, "old");
  const auto window = NewWindow();
  TypeOptions(*window);
  // Return in a field presses the default button, so this starts the operation as Button3 would.
  QTest::keyClick(window->Edit2, Qt::Key_Return);  // the default button
  ASSERT_EQ(window->State().Driver.RunState, RunStateValue::Process);
  RunToTheEnd(*window);

  EXPECT_FALSE(window->Panel3->isHidden());
  EXPECT_EQ(window->Label21->text(), Qt8("Ошибки работы с файлами и папками:"));
  // With the category not yet picked, the selector's text is empty.
  EXPECT_TRUE(window->ComboBox1->currentText().isEmpty());
  ASSERT_EQ(window->ComboBox1->count(), 1);
  EXPECT_EQ(Lines(*window->Memo1).last(), Qt8("Операция завершена с ошибками!"));

  window->ComboBox1->setCurrentIndex(0);
  // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so the
  // signal is emitted here as a pick from the list would.
  emit window->ComboBox1->activated(0);
  QStringList shown = Lines(*window->Memo1);
  EXPECT_EQ(shown, Lines(window->State().Log.Lines()));
  shown.sort();
  ASSERT_EQ(shown.size(), 2);
  // Sorted, so the order in which the two paths were logged does not matter.
  EXPECT_TRUE(shown[0].endsWith(Qt8("море.jpg"))) << shown[0].toStdString();
  EXPECT_TRUE(shown[1].endsWith(Qt8("письмо.txt"))) << shown[1].toStdString();

  // Clearing the selector's text empties the log, and text that names no category leaves it empty.
  window->ComboBox1->lineEdit()->selectAll();
  QTest::keyClick(window->ComboBox1->lineEdit(), Qt::Key_Backspace);
  EXPECT_TRUE(window->Memo1->toPlainText().isEmpty());
  QTest::keyClicks(window->ComboBox1->lineEdit(), QStringLiteral("no such category"));
  EXPECT_TRUE(window->Memo1->toPlainText().isEmpty());
  EXPECT_TRUE(window->State().Log.Lines().empty());
}

TEST_F(CopyThroughTheWindow, AChangedUpdateIntervalLengthensOrShortensTheNextSlice) {
  // A 4 MiB file, so the copy is still inside this file over the five ticks measured below.
  temp.WriteFile("Фото\\большой.bin"_cpv, std::string(4 << 20, 'b'));
  const auto window = NewWindow();
  // A disk that moves a kilobyte, a chunk, a millisecond, whatever it is asked for at once.
  window->State().Clock = [&window] {
    // The clock reads BytesDone / 1024 milliseconds, so elapsed time grows by one millisecond per
    // kilobyte moved.
    return static_cast<double>(window->State().Counters.BytesDone) / 1024;
  };
  TypeOptions(*window);
  window->Memo2->setPlainText(QStringLiteral("*.bin"));
  // Chunks of 1024 bytes, so a tick of N milliseconds moves about N chunks.
  window->Edit3->setText(QStringLiteral("1024"));
  window->Button3->click();
  ExecuteWhenReviewShown(*window);
  window->Timer1Timer();  // the scan, the review and the first slice
  // An open source handle proves the first tick stopped in the middle of the large file.
  ASSERT_TRUE(window->State().Transfer.SourceHandle.IsOpen());

  // Counts the 1024-byte chunks one tick moves; with 1 KB per millisecond a 50 ms interval gives
  // about 50 chunks.
  const auto chunks_in_next_tick = [&window] {
    const std::int64_t before = window->State().Counters.BytesDone;
    window->Timer1Timer();
    return static_cast<int>((window->State().Counters.BytesDone - before) / 1024);
  };
  for (const int interval : {50, 5, 200, 20}) {
    SCOPED_TRACE(interval);
    window->Edit4->setText(QString::number(interval));
    // Each new interval must already shape the very next tick, within two chunks.
    EXPECT_NEAR(chunks_in_next_tick(), interval, 2);
  }
  // The cancel offers to delete the part written of the open file.
  QString asked;
  WhenModalShown([&asked](QWidget& question) {
    asked = question.findChild<QLabel*>(QStringLiteral("Label"))->text();
    // Button1 answers the question so that the partly written file is deleted, as the check below
    // confirms.
    ClickButton(question, QStringLiteral("Button1"));
  });
  window->Button5->click();
  TickToTheEnd(*window);
  EXPECT_EQ(asked, Qt8("Удалить необработанный файл: ") +
                       ToQt(temp.TypedPath("Архив\\Фото\\большой.bin"_cpv)) + QStringLiteral("?"));
  EXPECT_FALSE(std::filesystem::exists(temp.OsChild("Архив\\Фото\\большой.bin"_cpv)));
}

// A termination request or a lost terminal is the close box: the operation is cancelled, whatever window
// waits for the user, the unfinished file goes unasked, and the window closes once the operation ended.
TEST_F(CopyThroughTheWindow, AStopRequestCancelsTheOperationThenClosesTheWindow) {
  temp.WriteFile("Фото\\большой.bin"_cpv, std::string(4 << 20, 'b'));
  for (const bool in_review : {true, false}) {
    SCOPED_TRACE(in_review ? "while the review is shown" : "in the middle of a file");
    const auto window = NewWindow();
    window->show();
    // A disk that moves a kilobyte a millisecond, whatever it is asked for at once.
    window->State().Clock = [&window] {
      return static_cast<double>(window->State().Counters.BytesDone) / 1024;
    };
    // Each round's window loads the fields the previous round stored, and TypeOptions appends
    // keys, so the fields are emptied first.
    for (QLineEdit* field : {window->Edit1, window->Edit2})
      field->clear();  // of the last round, from the settings
    window->Memo3->clear();
    TypeOptions(*window);
    window->Memo2->setPlainText(QStringLiteral("*.bin"));
    window->Edit3->setText(QStringLiteral("1024"));
    window->Button3->click();
    int asked = 0;
    if (in_review) {
      // In this round the stop request comes while the review waits for an answer, and the review
      // is never answered.
      WhenModalShown([&window](QWidget&) { window->SeeStopRequests(1); });
    } else {
      ExecuteWhenReviewShown(*window);
    }
    window->Timer1Timer();
    if (!in_review) {
      // An open target handle proves the first tick stopped in the middle of the large file,
      // before the stop request is seen.
      ASSERT_TRUE(window->State().Transfer.TargetHandle.IsOpen());
      window->SeeStopRequests(1);
      // A question would wait for an answer; one that does not come must leave nothing armed for the
      // windows of the tests after this one.
      QTimer answer;
      // Closes and counts any modal window that opens; as a local QTimer it is destroyed when this
      // block ends.
      QObject::connect(&answer, &QTimer::timeout, [&asked] {
        if (QWidget* question = QApplication::activeModalWidget()) {
          ++asked;
          question->close();
        }
      });
      answer.start(5);
      // Up to 1000 ticks, stopping as soon as the window has hidden itself.
      for (int tick = 0; tick < 1000 && window->isVisible(); ++tick)
        window->Timer1Timer();
    }
    EXPECT_FALSE(window->isVisible());
    // No question was asked in either round, and the partly written copy is gone while the source
    // keeps all 4 MiB.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Lines(*window->Memo1).last(), Qt8("Операция отменена пользователем!"));
    EXPECT_FALSE(std::filesystem::exists(temp.OsChild("Архив\\Фото\\большой.bin"_cpv)));
    EXPECT_EQ(std::filesystem::file_size(temp.OsChild("Фото\\большой.bin"_cpv)), std::size_t{4 << 20});
  }
}

// The current file's line holds 410 pixels of the path's end; a name the code page cannot spell is held
// as an escape, and the cut falls between the characters shown, never inside an escape or a character.
TEST_F(MainWindowTest, ALongCurrentFileIsCutBetweenCharacters) {
  const auto window = NewWindow();
  std::string emoji_names;
  // Sixty emoji segments in their held form make the first path far wider than 410 pixels; the
  // second is long plain ASCII.
  for (int i = 0; i < 60; ++i)
    emoji_names += "\\" + HeldFromSystem("😀");
  for (const std::string& path : {"/home/u/Фото"_cp + emoji_names + "\\конец.jpg"_cp,
                                  "/home/u/" + std::string(100, 'a') + "\\фото.jpg"_cp}) {
    ProgressSnapshot progress;
    progress.CurrentFile = path;
    window->ShowProgress(progress);
    const QString shown = window->Label6->text();
    const QString whole = ToQt(path);
    SCOPED_TRACE(shown.toStdString());
    ASSERT_TRUE(shown.startsWith(QStringLiteral("...")));
    // Whatever follows "..." must be the path's exact end as ToQt shows it.
    EXPECT_TRUE(whole.endsWith(shown.mid(3)));
    // A tail starting on a low surrogate would have split a surrogate pair.
    EXPECT_FALSE(shown.mid(3).front().isLowSurrogate());
    EXPECT_FALSE(shown.contains(QLatin1Char(';')) || shown.contains(QLatin1Char('\\')));
    EXPECT_LE(QFontMetrics(window->Label6->font()).horizontalAdvance(shown), 410);
    // kept counts the characters of the tail, without the three dots.
    const qsizetype kept = shown.size() - 3;
    // Index of one character more: back 2 code units when the unit before the tail is a low
    // surrogate, else 1; for a whole of 100 units and a tail of 40, unit 59 is checked, giving 58
    // or 59.
    const qsizetype before = whole.size() - kept - (whole[whole.size() - kept - 1].isLowSurrogate() ? 2 : 1);
    const QString one_more = QStringLiteral("...") + whole.mid(before);
    // The tail with one character more must no longer fit, so the cut keeps as much as fits in 410
    // pixels.
    EXPECT_GT(QFontMetrics(window->Label6->font()).horizontalAdvance(one_more), 410)
        << "a character more would still have fitted";
  }
}

// A line too long for the log panel wraps, and what it wraps onto stands further right than the line's own
// start: a wrapped entry reads neither as a header nor as the next entry, and a wrapped path of the error
// list not as the next path. The text itself stays as the log holds it.
TEST_F(MainWindowTest, WrappedLogLinesHangBelowTheirStart) {
  const auto window = NewWindow();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const std::string header = "Не обработаны файлы из-за их повреждений:"_cp;
  const std::string entry =
      "   Очень длинное имя файла.bin: обработано 1,500 Мбайт (1572864 байт) из 3,000 Мбайт (3145728 байт)"_cp;
  const std::string path = "/tmp/Очень длинное имя папки/ещё одна папка/и ещё одна/повреждённый файл.bin"_cp;
  // Four log lines joined by "\r\n" become four blocks of the memo, as the comparison below
  // checks.
  window->AppendToLogPanel(header + "\r\n" + entry + "\r\n   short.txt\r\n" + path);
  window->Memo1->grab();  // laid out as it is drawn

  QPlainTextEdit& memo = *window->Memo1;
  EXPECT_EQ(Lines(memo),
            QStringList({ToQt(header), ToQt(entry), QStringLiteral("   short.txt"), ToQt(path)}));
  const QFontMetricsF metrics(memo.font());
  const struct {
    int block;
    qreal start;  // where the line's text begins
  } lines[] = {{0, 0}, {1, metrics.horizontalAdvance(QStringLiteral("   "))}, {3, 0}};
  for (const auto& line : lines) {
    SCOPED_TRACE(line.block);
    const QTextLayout& layout = *memo.document()->findBlockByNumber(line.block).layout();
    ASSERT_GT(layout.lineCount(), 1) << "the line wraps";
    const qreal left = layout.lineAt(0).x();
    for (int wrapped = 1; wrapped < layout.lineCount(); ++wrapped) {
      EXPECT_GT(layout.lineAt(wrapped).x() - left, line.start + 1);
      // The indent must not push a hung line past the viewport's right edge.
      EXPECT_LE(layout.lineAt(wrapped).x() + layout.lineAt(wrapped).naturalTextWidth(),
                memo.viewport()->width())
          << "the hung line stays in the panel";
    }
  }
  // The short line does not wrap at all.
  EXPECT_EQ(memo.document()->findBlockByNumber(2).layout()->lineCount(), 1);
}

// The error selector appears above the log as the operation ends, and the panel grows shorter: the closing
// line, appended as the panel followed the log's end, stays in view. A panel scrolled up stays where it is.
TEST_F(MainWindowTest, TheLogPanelKeepsFollowingItsEndWhenTheSelectorAppears) {
  for (const bool scrolled_up : {false, true}) {
    SCOPED_TRACE(scrolled_up ? "scrolled up" : "at the end");
    const auto window = NewWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Forty lines give the scroll bar a range, so its end and value 3 differ.
    for (int line = 0; line < 40; ++line)
      window->AppendToLogPanel("   файл "_cp + std::to_string(line) + ".txt");
    QScrollBar& bar = *window->Memo1->verticalScrollBar();
    if (scrolled_up) bar.setValue(3);
    // The selector appears, shrinking the log panel, and the closing line follows.
    window->ShowOperationEnded({"Невозможно открыть файлы:"_cpv});
    window->AppendToLogPanel("Операция завершена с ошибками!"_cpv);
    QTest::qWait(50);  // the panel is laid out anew
    ASSERT_FALSE(window->Panel3->isHidden());
    // A panel left at its end is at the bar's new maximum; one scrolled to 3 is still at 3.
    EXPECT_EQ(bar.value(), scrolled_up ? 3 : bar.maximum());
  }
}

TEST_F(MainWindowTest, OpenOffersJobFilesFromTheProgramFolderAndACancelChangesNothing) {
  // A job file with empty source and target tags.
  temp.WriteFile("program\\задание.txt"_cpv,
                 "<Исходная_папка путь=\"\">\r\n<Конечная_папка путь=\"\">\r\n"_cp);
  const auto window = NewWindow();
  QStringList filters;
  QString folder;
  WhenModalShown([&](QWidget& shown) {
    auto& dialog = dynamic_cast<QFileDialog&>(shown);
    filters = ShownFilters(dialog);
    // The dialog opens in the program folder, with the job file filter and "Все файлы (*.*)".
    folder = dialog.directory().absolutePath();
    dialog.reject();
  });
  window->Button4->click();
  EXPECT_EQ(filters, QStringList({Qt8("Файл для копирования, перемещения, удаления (*.txt)"),
                                  Qt8("Все файлы (*.*)")}));
  EXPECT_EQ(folder, QString::fromStdString(temp.OsChild("program").string()));
  // The cancelled dialog starts nothing and leaves CheckBox5 as it was.
  EXPECT_EQ(window->State().Driver.RunState, RunStateValue::Empty);
  EXPECT_TRUE(window->CheckBox5->isChecked());

  QString question;
  WhenModalShown([&](QWidget& shown) {
    auto& dialog = dynamic_cast<QFileDialog&>(shown);
    // The rescan question opens while the file dialog is still open, so its handler is armed
    // inside the dialog's callback, before the dialog is accepted.
    WhenModalShown(
        [&](QWidget& rescan) {
          question = rescan.findChild<QLabel*>(QStringLiteral("Label"))->text();
          ClickButton(rescan, QStringLiteral("Button2"));
        },
        &dialog);
    dialog.selectFile(QString::fromStdString(temp.OsChild("program\\задание.txt"_cpv).string()));
    static_cast<QDialog&>(dialog).accept();  // QFileDialog's own takes the selected file
  });
  window->Button4->click();
  EXPECT_EQ(question, Qt8("Обновить (найти) все файлы, находящиеся в исходных папках?"));
  // Answering the rescan question with Button2 unticks CheckBox5, and the job goes straight to the
  // review stage.
  EXPECT_FALSE(window->CheckBox5->isChecked());
  EXPECT_EQ(window->State().Driver.RunState, RunStateValue::Process);
  EXPECT_EQ(window->State().Driver.Stage, OperationStage::Review);
  // The fourteenth settings line stores the unticked CheckBox5.
  EXPECT_EQ(SettingsFile()[13], "CheckBox5.Checked=0");
}

// "Все файлы (*.*)" lists the files without a dot too, as the Windows filter it stands for does.
TEST_F(MainWindowTest, EveryFileListsNamesWithoutADot) {
  temp.WriteFile("program\\задание.txt"_cpv, "");
  // Three files in the program folder: the job file, README without a dot, and the settings file
  // that creating the window writes.
  temp.WriteFile("program\\README", "");
  const auto window = NewWindow();
  QStringList job_files, every_file;
  WhenModalShown([&](QWidget& shown) {
    auto& dialog = dynamic_cast<QFileDialog&>(shown);
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    job_files = ListedNames(dialog, 1);
    types->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to make the dialog
    // apply the second filter.
    emit types->activated(1);
    every_file = ListedNames(dialog, 3);
    dialog.reject();
  });
  window->Button4->click();
  EXPECT_EQ(job_files, QStringList({Qt8("задание.txt")}));
  EXPECT_EQ(every_file, QStringList({QStringLiteral("README"), Qt8("Программа.ini"), Qt8("задание.txt")}));
}

TEST_F(CopyThroughTheWindow, EnterAfterAMouseStartedRunStartsTheNextRunInsteadOfClosing) {
  const auto window = NewWindow();
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  TypeOptions(*window);
  QTest::mouseClick(window->Button3, Qt::LeftButton);
  RunToTheEnd(*window);
  // The review window has closed: the window manager gives the main window back its focus, which the
  // offscreen platform leaves to the test.
  QApplication::setActiveWindow(window.get());
  ASSERT_EQ(QApplication::activeWindow(), window.get());
  QWidget* const focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  // Return goes to whichever widget has the focus after the run.
  QTest::keyClick(focus, Qt::Key_Return);

  EXPECT_EQ(window->State().Driver.RunState, RunStateValue::Process) << "Enter did not press Выполнить";
  EXPECT_FALSE(window->State().Driver.CloseRequested);
}

// Enter presses "Выполнить" wherever the focus is, and no button becomes the default by holding it.
TEST_F(MainWindowTest, EnterPressesExecuteWhateverHasTheFocus) {
  const auto window = NewWindow();
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  EXPECT_EQ(QApplication::focusWidget(), window->Edit1) << "typing at start goes to the source folder";
  // Each of these widgets, buttons included, takes the focus in turn; Return must still press
  // "Выполнить", which refuses the empty folders once per widget.
  for (QWidget* focus : std::initializer_list<QWidget*>{window->Button5, window->Button4, window->Button1,
                                                        window->Edit2, window->CheckBox6}) {
    SCOPED_TRACE(focus->objectName().toStdString());
    focus->setFocus();
    int refusals = 0;
    WhenModalShown([&refusals](QWidget& message) {
      ++refusals;
      message.close();
    });
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_EQ(refusals, 1) << "Выполнить refuses the empty folders with a message";
    EXPECT_EQ(window->State().Driver.RunState, RunStateValue::Empty);
    EXPECT_FALSE(window->State().Driver.CloseRequested);
  }
}

TEST_F(MainWindowTest, TabLeavesThePatternListsAsItLeavesEveryControl) {
  const auto window = NewWindow();
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  for (QPlainTextEdit* memo : {window->Memo2, window->Memo3}) {
    SCOPED_TRACE(memo->objectName().toStdString());
    memo->setFocus();
    // Typed into both pattern lists; each Tab must leave its text as typed and move the focus
    // away.
    TypeText(memo, QStringLiteral("*.doc"));
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("*.doc"));
    EXPECT_NE(QApplication::focusWidget(), memo);
  }
  // The forbidden patterns come from Memo3 alone; Memo2's "*.doc" does not reach them.
  EXPECT_EQ(window->Options().ForbiddenPatterns, "*.doc");
}

TEST_F(MainWindowTest, UpAndDownInTheDigitCountStepTheSpinner) {
  const auto window = NewWindow();
  // Ticking CheckBox2 enables Edit8, which the key steps need.
  window->CheckBox2->setChecked(true);
  const struct {
    Qt::Key key;
    const char* shown;
  } steps[] = {
      {Qt::Key_Up, "4"}, {Qt::Key_Down, "3"}, {Qt::Key_Down, "2"}, {Qt::Key_Down, "1"}, {Qt::Key_Down, "1"}};
  for (const auto& step : steps) {
    QTest::keyClick(window->Edit8, step.key);
    EXPECT_EQ(window->Edit8->text(), QString::fromLatin1(step.shown));
  }
  window->Edit8->setText(QStringLiteral("10"));
  QTest::keyClick(window->Edit8, Qt::Key_Up);
  // At the top of the range, Up leaves 10 as it is.
  EXPECT_EQ(window->Edit8->text(), QStringLiteral("10"));
}

TEST_F(MainWindowTest, TheErrorSelectorsListShowsItsItemsInFull) {
  const auto window = NewWindow();
  window->show();
  const QString longest = Qt8("По запросу пользователя в первую очередь обработаны файлы:");
  // The same category in the held encoding ShowOperationEnded takes.
  const std::string longest_held = FromQt(longest);
  window->ShowOperationEnded({"Не удалены папки:"_cpv, longest_held});
  window->ComboBox1->showPopup();
  const QAbstractItemView& list = *window->ComboBox1->view();
  // The popup's viewport is at least as wide as the longest category, so it shows in full.
  EXPECT_GE(list.viewport()->width(), QFontMetrics(list.font()).horizontalAdvance(longest));
  window->ComboBox1->hidePopup();
}

// A category longer than the box shows its start, whether it was picked from the list or with the keys;
// the edit scrolled to its end showed "аботаны файлы из-за их повреждений:".
TEST_F(MainWindowTest, APickedCategoryShowsItsStart) {
  const auto window = NewWindow();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const std::string_view categories[] = {"Не удалены папки:"_cpv,
                                         "Не обработаны файлы из-за их повреждений:"_cpv};
  const struct {
    const char* way;
    std::function<void(QComboBox&)> pick;
  } ways[] = {
      {"Down", [](QComboBox& box) { QTest::keyClick(&box, Qt::Key_Down); }},
      {"list",
       [](QComboBox& box) {
         box.showPopup();
         QAbstractItemView& list = *box.view();
         const QRect item = list.visualRect(list.model()->index(1, 0));
         // Clicks the centre of the second item, which picks the longer category.
         QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, item.center());
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    // The categories are shown anew in each round, so both ways start from the same selector.
    window->ShowOperationEnded({std::begin(categories), std::end(categories)});
    QComboBox& box = *window->ComboBox1;
    box.setFocus();
    // For the key way, the first category is picked first, so Down moves to the second.
    if (std::string_view(way.way) == "Down") box.setCurrentIndex(0);
    way.pick(box);
    QLineEdit& edit = *box.lineEdit();
    ASSERT_EQ(edit.text(), ToQt(categories[1]));
    // The check below means something only when the text is wider than the edit.
    ASSERT_GT(QFontMetrics(edit.font()).horizontalAdvance(edit.text()), edit.width())
        << "longer than the box";
    EXPECT_EQ(edit.cursorPosition(), 0);
    edit.repaint();  // where the edit scrolls to is worked out as it is drawn
    // Four pixels from the left edge must fall at the first or second character, which the text
    // scrolled to its end would not place there.
    EXPECT_LE(edit.cursorPositionAt(QPoint(4, edit.height() / 2)), 1) << "the left edge shows the start";
  }
}

// The fixed-size windows offer no maximise button; the frame shows what the flags allow only when the
// flags are customised.
TEST_F(MainWindowTest, FixedSizeWindowsOfferNoMaximiseButton) {
  const auto window = NewWindow();
  // Form2 and Form3 are checked without being shown.
  const QWidget* const windows[] = {window.get(), window->Form2, window->Form3};
  for (const QWidget* shown : windows) {
    SCOPED_TRACE(shown->objectName().toStdString());
    EXPECT_TRUE(shown->windowFlags().testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(shown->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes keep each window at a fixed size.
    EXPECT_EQ(shown->minimumSize(), shown->maximumSize());
  }
}

}  // namespace
}  // namespace copier::ui
