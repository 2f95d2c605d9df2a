/*
 * Tests the review window (TForm2) built on an EngineState whose job list the fixture fills with
 * two source blocks of header and file lines. Each test opens the window either with FormShow
 * alone or through Review, which arms a modal hook and then shows it modally. Clicks, key presses
 * and selections move items between the three lists, and the test then reads back the lists or,
 * after Выполнить, the verdicts written into state.JobList. SavingTest drives the save dialog and
 * any message box through nested modal hooks.
 */
#include "ui/Unit2.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "file_dialog_look.h"
#include "job/job_list.h"
#include "job/tag_line.h"
#include "modal_driver.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/system.h"
#include "support/temp_folder.h"
#include "ui/qt_text.h"

namespace copier::ui {
namespace {

using test::TempFolder;
using test::WhenModalShown;

// The verdict of a file outside the size range; in TwoBlocks such a file, like a forbidden one,
// starts out in the forbidden list.
const std::string kOutOfRange = "размер файла вне диапазона от 0 до 1 Мбайт"_cp;

// Tests reach lines by index: 4 and 10 are the two \plain.txt lines of different blocks, 5 is
// \big.iso, 6 and 7 are the done and failed files, 11 is the forbidden \no.bak; there are seven
// file lines in all.
LineList TwoBlocks() {
  return {SourceLine("C:\\a"),
          DestinationLine("D:\\"),
          FolderLine(""),
          FileLine("\\first.jpg", "5 байт"_cpv, kVerdictPriority),
          FileLine("\\plain.txt", "3 байта"_cpv, ""),
          FileLine("\\big.iso", "2000000 байт"_cpv, kOutOfRange),
          FileLine("\\done.txt", "1 байт"_cpv, "+"),
          FileLine("\\failed.txt", "2 байта"_cpv, "-"),
          SourceLine("C:\\b"),
          DestinationLine("D:\\"),
          FileLine("\\plain.txt", "4 байта"_cpv, ""),
          FileLine("\\no.bak", "1 байт"_cpv, kVerdictForbidden)};
}

// Reads the info attribute of the file tag on that job line, the field where the window stores a
// file's verdict.
std::string Verdict(const LineList& job, std::size_t line) {
  return GetAttribute(job[line], kFileTag, kInfoAttribute);
}

// The row of the first item that begins with the text; -1 when none does.
int RowOf(const LineList& items, std::string_view beginning) {
  // Linear scan that stops at the first match, so callers pass enough of the item, such as
  // "\plain.txt: 3", to tell the two same-named files apart.
  for (std::size_t row = 0; row < items.size(); ++row) {
    if (items[row].starts_with(beginning)) return static_cast<int>(row);
  }
  return -1;
}

void Select(QListView& list, int row) {
  // Sets the current index through the model without mouse events, as a click on the row would.
  list.setCurrentIndex(list.model()->index(row, 0));
}

void DoubleClick(QListView& list, int row) {
  const QRect item = list.visualRect(list.model()->index(row, 0));
  // As the system sends it: the first click, then the second press as a double click.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, item.center());
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, item.center());
  QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, item.center());
}

// The floating notices on screen, by their text.
std::vector<QString> NoticesShown() {
  std::vector<QString> texts;
  // Only visible top-level windows with the tool-tip flag and a child label named "Text" count as
  // notices; other tool tips lack that label.
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    const auto* text = widget->findChild<QLabel*>(QStringLiteral("Text"));
    if (widget->isVisible() && (widget->windowFlags() & Qt::ToolTip) == Qt::ToolTip && text != nullptr) {
      texts.push_back(text->text());
    }
  }
  return texts;
}

class ReviewWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    temp.MakeFolder("program");
    state.JobList = TwoBlocks();
    // The name the save dialog first proposes, as SavingTest checks.
    state.Driver.ResultsFilePath = temp.Child("program\\2024 06 11 - 10 00 00.txt"_cpv);
  }

  // Shows the window; the action runs while it is up and must close it.
  void Review(const std::function<void()>& action) {
    // The hook is armed before ShowReview because ShowReview does not return until the window
    // closes, so an action that leaves it open hangs the test.
    WhenModalShown([&action](QWidget&) { action(); });
    window.ShowReview();
  }

  TempFolder temp;
  EngineState state{temp.Child("program")};
  TForm2 window{state};
};

TEST_F(ReviewWindowTest, LayoutAsTheFormGivesIt) {
  // Pixel sizes and positions are fixed values, so any change to the form's geometry must be
  // mirrored here.
  EXPECT_EQ(window.size(), QSize(764, 259));
  EXPECT_EQ(window.windowTitle(), ToQt(kApplicationTitle));
  EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  const struct {
    const QWidget* control;
    QRect geometry;
    const char* text;
  } controls[] = {
      {window.Label1, {8, 8, 218, 26}, "Список файлов для выполнения операции в первую очередь:"},
      {window.Label2, {272, 8, 157, 13}, "Основной список файлов:"},
      {window.Label3, {536, 8, 211, 26}, "Список файлов для запрета выполнения операции:"},
      {window.ListBox1, {8, 40, 220, 154}, nullptr},
      {window.ListBox2, {272, 40, 220, 154}, nullptr},
      {window.ListBox3, {536, 40, 220, 154}, nullptr},
      {window.Button1, {232, 56, 36, 25}, ">"},
      {window.Button2, {232, 88, 36, 25}, ">>"},
      {window.Button3, {232, 120, 36, 25}, "<"},
      {window.Button4, {232, 152, 36, 25}, "<<"},
      {window.Button5, {496, 56, 36, 25}, "<"},
      {window.Button6, {496, 88, 36, 25}, "<<"},
      {window.Button7, {496, 120, 36, 25}, ">"},
      {window.Button8, {496, 152, 36, 25}, ">>"},
      {window.CheckBox1, {272, 200, 217, 17}, "Выполнить этот список"},
      {window.Button9, {216, 224, 100, 25}, "Сохранить..."},
      {window.Button10, {328, 224, 100, 25}, "Выполнить"},
      {window.Button11, {440, 224, 100, 25}, "Отмена"},
  };
  for (const auto& c : controls) {
    // Identifies the failing control by its position, e.g. Button1 at (232, 56) is traced as
    // 232056.
    SCOPED_TRACE(c.geometry.x() * 1000 + c.geometry.y());
    EXPECT_EQ(c.control->geometry(), c.geometry);
    if (c.text == nullptr) continue;
    const auto* label = qobject_cast<const QLabel*>(c.control);
    const auto* button = qobject_cast<const QAbstractButton*>(c.control);
    // Every control listed with a text is either a label or a button, so whichever cast succeeds
    // supplies the text.
    EXPECT_EQ(label != nullptr ? label->text() : button->text(), QString::fromUtf8(c.text));
  }
  EXPECT_TRUE(window.Button10->isDefault());
  EXPECT_TRUE(window.Label2->font().bold() && window.Button8->font().bold() &&
              window.CheckBox1->font().bold());
  EXPECT_FALSE(window.Button9->font().bold());

  // FormShow fills the lists, so row 2 of the main list exists for measuring.
  window.FormShow();
  const QRect row = window.ListBox2->visualRect(window.ListBox2->model()->index(2, 0));
  EXPECT_EQ(row.height(), 13);
  EXPECT_EQ(row.width(), window.ListBox2->viewport()->width()) << "a row spans the list";
}

// Tab goes as a reader does: from the window itself to the left list and its buttons, the main list, the
// right buttons and list, the box, then the buttons along the bottom, and round to the left list.
TEST_F(ReviewWindowTest, TabGoesThroughTheControlsInReadingOrder) {
  const std::pair<const QWidget*, std::string> controls[] = {
      {&window, "the window"},         {window.ListBox1, "ListBox1"}, {window.Button1, "Button1"},
      {window.Button2, "Button2"},     {window.Button3, "Button3"},   {window.Button4, "Button4"},
      {window.ListBox2, "ListBox2"},   {window.Button5, "Button5"},   {window.Button6, "Button6"},
      {window.Button7, "Button7"},     {window.Button8, "Button8"},   {window.ListBox3, "ListBox3"},
      {window.CheckBox1, "CheckBox1"}, {window.Button9, "Button9"},   {window.Button10, "Button10"},
      {window.Button11, "Button11"},   {window.ListBox1, "ListBox1"},
  };
  // Widgets outside the table show up by class name, and a null focus as "nothing", so a wrong
  // stop is readable in the failure.
  const auto name_of = [&controls](const QWidget* widget) {
    for (const auto& [control, name] : controls) {
      if (control == widget) return name;
    }
    return std::string(widget != nullptr ? widget->metaObject()->className() : "nothing");
  };
  std::vector<std::string> expected, reached;
  Review([&] {  // from the window itself, where each showing puts the focus
    // Records the focus before each Tab press; the last entry repeats ListBox1 to check that Tab
    // wraps round from Button11.
    for (const auto& control : controls) {
      expected.push_back(control.second);
      reached.push_back(name_of(QApplication::focusWidget()));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    window.Button11->click();
  });
  EXPECT_EQ(reached, expected);
}

TEST_F(ReviewWindowTest, TheBoxIsTickedUnlessAFileIsToBeHandledFirst) {
  LineList without_priority = TwoBlocks();
  // Drops index 3, the only file with the priority verdict, so this job should be shown with the
  // box ticked.
  without_priority.erase(without_priority.begin() + 3);
  const struct {
    LineList job;
    bool shown_ticked;
  } cases[] = {{without_priority, true}, {TwoBlocks(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown_ticked);
    state.JobList = c.job;
    // Starting the box in the opposite state proves that showing the window sets it, rather than
    // keeping the last value.
    window.CheckBox1->setChecked(!c.shown_ticked);
    bool ticked = !c.shown_ticked;
    Review([&] {
      ticked = window.CheckBox1->isChecked();
      window.Button10->click();
    });
    EXPECT_EQ(ticked, c.shown_ticked);
    EXPECT_EQ(window.ExecuteMainList(), c.shown_ticked);
    EXPECT_FALSE(window.isVisible());
  }
  // The last case left TwoBlocks in place, so the box is shown unticked and the click ticks it.
  Review([&] {
    window.CheckBox1->click();
    window.Button10->click();
  });
  EXPECT_TRUE(window.ExecuteMainList()) << "the user's choice is what the driver reads";
}

TEST_F(ReviewWindowTest, HeaderItemsNeverMove) {
  window.FormShow();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const ReviewLists before = window.Lists();
  const struct {
    QListView* list;
    QPushButton* button;
  } moves[] = {{window.ListBox1, window.Button1},
               {window.ListBox2, window.Button3},
               {window.ListBox3, window.Button5},
               {window.ListBox2, window.Button7}};
  int headers_tried = 0;
  for (const auto& move : moves) {
    // Each header in each list is tried twice, by its move button and by a double click; ListBox2
    // is walked twice, once per direction.
    for (int row = 0; row < move.list->model()->rowCount(); ++row) {
      const QString item = move.list->model()->index(row, 0).data().toString();
      // Header items are recognised by the " папка: " text that file items lack.
      if (!item.contains(QString::fromUtf8(" папка: "))) continue;
      Select(*move.list, row);
      move.button->click();
      DoubleClick(*move.list, row);
      ++headers_tried;
    }
  }
  // The count guards against the loops finding no headers and passing without trying anything.
  EXPECT_EQ(headers_tried, 16);
  EXPECT_EQ(window.Lists().Priority, before.Priority);
  EXPECT_EQ(window.Lists().Main, before.Main);
  EXPECT_EQ(window.Lists().Forbidden, before.Forbidden);

  // A file item is, by contrast, moved from the main list to the forbidden list by a double click.
  DoubleClick(*window.ListBox2, RowOf(window.Lists().Main, "\\plain.txt: 3"));
  EXPECT_EQ(RowOf(window.Lists().Main, "\\plain.txt: 3"), -1) << "a double click moves a file";
  EXPECT_GE(RowOf(window.Lists().Forbidden, "\\plain.txt: 3"), 0);
}

TEST_F(ReviewWindowTest, AForbiddenItemLosesItsVerdictAndTheJobChangesOnlyWhenExecuted) {
  Review([&] {
    // \big.iso starts in the forbidden list because of its out-of-range verdict.
    Select(*window.ListBox3, RowOf(window.Lists().Forbidden, "\\big.iso: "));
    window.Button5->click();
    EXPECT_EQ(RowOf(window.Lists().Forbidden, "\\big.iso: "), -1);
    const int row = RowOf(window.Lists().Main, "\\big.iso: ");
    ASSERT_GE(row, 0);
    EXPECT_EQ(window.Lists().Main[static_cast<std::size_t>(row)], "\\big.iso: 2000000 байт"_cp);
    EXPECT_TRUE(window.ListBox3->toolTip().isEmpty()) << "no item is selected after the move";

    Select(*window.ListBox2, row);
    // The tool tip shows the selected item with forward slashes instead of the backslashes held in
    // the list.
    EXPECT_EQ(window.ListBox2->toolTip(), QString::fromUtf8("/big.iso: 2000000 байт"));
    window.Button7->click();
    const int back = RowOf(window.Lists().Forbidden, "\\big.iso: ");
    ASSERT_GE(back, 0);
    EXPECT_EQ(window.Lists().Forbidden[static_cast<std::size_t>(back)], "\\big.iso: 2000000 байт"_cp)
        << "moved back as plain text";
    // Moves change only the lists; the job list is rewritten when Выполнить is pressed.
    EXPECT_EQ(state.JobList, TwoBlocks()) << "moves alone leave the job list alone";
    window.Button10->click();
  });
  EXPECT_EQ(Verdict(state.JobList, 5), kOutOfRange) << "there and back keeps the out-of-range verdict";

  Review([&] {
    DoubleClick(*window.ListBox3, RowOf(window.Lists().Forbidden, "\\big.iso: "));
    window.Button10->click();
  });
  // This time the file is left in the main list, so executing clears its verdict and it joins the
  // copy.
  EXPECT_EQ(Verdict(state.JobList, 5), "") << "an out-of-range file moved to the main list is transferred";
  // LineSizes runs parallel to JobList; index 5 holds the size taken from the "2000000 байт"
  // attribute.
  ASSERT_EQ(state.LineSizes.size(), state.JobList.size());
  EXPECT_EQ(state.LineSizes[5], 2000000);
  // Seven is the number of file lines in TwoBlocks.
  EXPECT_EQ(state.Counters.FilesTotal, 7);
  // Tool tips on the lists stay up for 1000000 ms.
  EXPECT_EQ(window.ListBox1->toolTipDuration(), 1000000);
}

TEST_F(ReviewWindowTest, DoneAndFailedFilesKeepTheirVerdictsAndBlocksShareAPathsOutcome) {
  Review([&] {
    // Both files go to the priority list; \failed.txt is then moved back to main and on to the
    // forbidden list.
    for (const char* file : {"\\done.txt: ", "\\failed.txt: "}) {
      Select(*window.ListBox2, RowOf(window.Lists().Main, file));
      window.Button3->click();
    }
    Select(*window.ListBox1, RowOf(window.Lists().Priority, "\\failed.txt: "));
    window.Button1->click();
    Select(*window.ListBox2, RowOf(window.Lists().Main, "\\failed.txt: "));
    window.Button7->click();
    Select(*window.ListBox2, RowOf(window.Lists().Main, "\\plain.txt: 3"));
    window.Button3->click();
    window.Button10->click();
  });
  EXPECT_EQ(Verdict(state.JobList, 6), "+");
  EXPECT_EQ(Verdict(state.JobList, 7), "-");
  EXPECT_EQ(Verdict(state.JobList, 4), kVerdictPriority);
  EXPECT_EQ(Verdict(state.JobList, 10), kVerdictPriority) << "the other block's file of the same path";
  EXPECT_EQ(Verdict(state.JobList, 11), kVerdictForbidden);
}

TEST_F(ReviewWindowTest, ACloseRequestCancelsAndEscapeDoesNothing) {
  // Non-empty error list and a running state, so the test can see that closing clears and cancels
  // them.
  state.ErrorList = {"x"};
  state.Driver.RunState = RunStateValue::Process;
  bool open_after_escape = false;
  Review([&] {
    // Escape must not close the window; only the close request below ends this showing.
    QTest::keyClick(&window, Qt::Key_Escape);
    open_after_escape = window.isVisible();
    window.close();
  });
  EXPECT_TRUE(open_after_escape);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(state.Driver.Stage, OperationStage::Finish);
  EXPECT_EQ(state.Driver.RunState, RunStateValue::Cancel);
  EXPECT_TRUE(state.JobList.empty() && state.ErrorList.empty());
}

// The focus of an earlier showing is not kept: after "Отмена" by mouse, Enter still executes.
TEST_F(ReviewWindowTest, EachShowingStartsWithExecuteAsTheDefaultButton) {
  // Clicking Отмена with the mouse gives that button focus in the first showing.
  Review([&] { QTest::mouseClick(window.Button11, Qt::LeftButton); });
  ASSERT_EQ(window.result(), QDialog::Rejected);
  state.JobList = TwoBlocks();
  const QWidget* focus = nullptr;
  Review([&] {
    focus = QApplication::focusWidget();
    // Return goes to the focused widget, or to the window if none has focus.
    QTest::keyClick(focus != nullptr ? const_cast<QWidget*>(focus) : &window, Qt::Key_Return);
    // Closes the window if Return did not, so the modal showing still ends.
    if (window.isVisible()) window.Button11->click();
  });
  EXPECT_EQ(focus, &window);
  EXPECT_EQ(window.result(), QDialog::Accepted) << "Enter did not press Выполнить";
  EXPECT_FALSE(state.LineSizes.empty());
}

TEST_F(ReviewWindowTest, ABulkMoveShowsHowMuchIsLeftOnlyWhenItTakesLong) {
  // Every reading of the clock is 30 ms later and looks at the screen first: what the notice showed,
  // once per text, and where.
  double now = 0;
  std::vector<QString> shown;
  QPoint notice_position;
  // Fake clock: each call advances 30 ms and first samples the notice's position and text,
  // recording a text only when it differs from the one before.
  state.Clock = [&] {
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->isVisible() && (widget->windowFlags() & Qt::ToolTip) == Qt::ToolTip)
        notice_position = widget->pos();
    }
    for (const QString& text : NoticesShown()) {
      if (shown.empty() || shown.back() != text) shown.push_back(text);
    }
    return now += 30;
  };
  state.JobList = {SourceLine("C:\\a"), DestinationLine("D:\\")};
  window.FormShow();
  const ReviewLists headers_only = window.Lists();
  // With no file items, every bulk button has nothing to move and must not bring up a notice.
  for (QPushButton* button : {window.Button2, window.Button4, window.Button6, window.Button8})
    button->click();
  EXPECT_EQ(window.Lists().Priority, headers_only.Priority);
  EXPECT_EQ(window.Lists().Main, headers_only.Main);
  EXPECT_EQ(window.Lists().Forbidden, headers_only.Forbidden);
  EXPECT_TRUE(shown.empty()) << "no notice over header items alone";

  // Twelve files take 0.39 s: the notice comes up after 0.1 s and changes at most every 0.1 s.
  for (int file = 0; file < 12; ++file)
    state.JobList.push_back(FileLine("\\" + std::to_string(file), "1 байт"_cpv, ""));
  window.FormShow();
  window.move(100, 50);
  window.Button8->click();
  // 14 items are the two headers and twelve files.
  EXPECT_EQ(window.Lists().Forbidden.size(), 14u);
  ASSERT_FALSE(shown.empty());
  EXPECT_LE(shown.size(), 3u);
  // 10 of 14 items still to move is 71.4%, written with a decimal comma.
  EXPECT_EQ(shown.front(), QString::fromUtf8("Осталось 71,4%")) << "item 10 of 14 when 0.1 s has passed";
  // The window was moved to (100, 50), so the notice sits 3 px right and 29 px below the window's
  // position.
  EXPECT_EQ(notice_position, QPoint(103, 79));
  EXPECT_TRUE(NoticesShown().empty()) << "the notice goes when the move ends";
  EXPECT_EQ(window.ListBox2->currentIndex().row(), 0) << "the loop ends on the first item, a header";
  EXPECT_EQ(window.ListBox2->toolTip(), QString::fromUtf8("Исходная папка: C:/a"));
}

// The save dialog as it came up.
struct SaveDialogLook {
  // The name preselected when the dialog opened, as selectedFiles reports it.
  QStringList proposed;
  QStringList filters;
  bool confirms_overwrite = true;
};

class SavingTest : public ReviewWindowTest {
 protected:
  // Saves through the dialog under `name`. With `message_expected`, the text of the message shown after.
  QString SaveAs(const QString& name, bool message_expected = false) {
    QString message;
    WhenModalShown([&](QWidget& shown) {
      auto* dialog = qobject_cast<QFileDialog*>(&shown);
      ASSERT_NE(dialog, nullptr);
      // Overwrite confirmation is on unless the dialog has DontConfirmOverwrite set.
      look = {dialog->selectedFiles(), test::ShownFilters(*dialog),
              !dialog->testOption(QFileDialog::DontConfirmOverwrite)};
      if (message_expected) {
        // Armed inside the dialog hook so that it catches the message box that comes after the
        // dialog is accepted; any box is closed, but only a QMessageBox supplies text.
        WhenModalShown([&message](QWidget& box) {
          const auto* shown_box = qobject_cast<QMessageBox*>(&box);
          if (shown_box != nullptr) message = shown_box->text();
          box.close();
        });
      }
      dialog->selectFile(name);
      static_cast<QDialog*>(dialog)->accept();  // the file dialog's own checks run
    });
    // Calls the click handler directly instead of clicking Button9.
    window.Button9Click();
    return message;
  }

  QString OsName(std::string_view relative) const {
    return QString::fromStdString(temp.OsChild(relative).string());
  }

  LineList Saved(std::string_view relative) const {
    LineList lines;
    // A failed load records a test failure and returns whatever lines were read.
    EXPECT_TRUE(LoadTextFile(lines, temp.Child(relative)));
    return lines;
  }

  SaveDialogLook look;
};

TEST_F(SavingTest, SavingTwiceToANewFileGivesWhatSavingOnceGives) {
  window.FormShow();
  SaveAs(OsName("once.txt"));
  EXPECT_EQ(look.proposed, QStringList{OsName("program\\2024 06 11 - 10 00 00.txt"_cpv)});
  EXPECT_EQ(look.filters,
            (QStringList{QString::fromUtf8("Файл для копирования, перемещения, удаления (*.txt)"),
                         QString::fromUtf8("Все файлы (*.*)")}));
  // The dialog is expected to replace an existing file without asking first.
  EXPECT_FALSE(look.confirms_overwrite);
  // A successful save becomes the results path, so later saves propose it and the run writes its
  // results there.
  EXPECT_EQ(state.Driver.ResultsFilePath, FromQt(OsName("once.txt")));

  SaveAs(OsName("twice.txt"));
  EXPECT_EQ(look.proposed, QStringList{OsName("once.txt")}) << "the name saved under is proposed next";
  Select(*window.ListBox2, RowOf(window.Lists().Main, "\\plain.txt: 3"));
  window.Button3->click();
  SaveAs(OsName("twice.txt"));
  // The second save to twice.txt is done after a move to the priority list.
  EXPECT_EQ(Verdict(state.JobList, 4), kVerdictPriority) << "the save applies the move to the job list";
  EXPECT_EQ(Saved("twice.txt"), Saved("once.txt")) << "but the file keeps the file lines it holds";
}

TEST_F(SavingTest, AFileThatCannotBeReadIsLeftAloneAndAFailedWriteIsReported) {
  window.FormShow();
  const std::string kept = "; only line\r\n";
  temp.WriteFile("held.txt", kept);
  {
    // The file stays held exclusively until the end of the braces, so the save's read fails, and
    // its contents are checked only after release.
    const File holder = File::HoldExclusive(temp.Child("held.txt"));
    ASSERT_TRUE(holder.IsOpen());
    const QString message = SaveAs(OsName("held.txt"), true);
    EXPECT_TRUE(message.startsWith(QString::fromUtf8("Невозможно прочитать файл: ")))
        << message.toStdString();
  }
  EXPECT_EQ(temp.ReadFile("held.txt"), kept);

  // A name beyond the job file's code page is saved under like any other.
  SaveAs(OsName("задание"_cpv) + QString::fromUtf8("✓.txt"));
  EXPECT_TRUE(std::filesystem::exists(temp.OsChild("") / "задание✓.txt"));
}

}  // namespace
}  // namespace copier::ui
