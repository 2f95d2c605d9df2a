// A whole copy through the driver's tick on real folders, with the review window shown offscreen in the
// middle of it and the scripted window standing in for the rest of the program.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/driver.h"
#include "engine/start.h"
#include "job/tag_line.h"
#include "modal_driver.h"
#include "platform/cp1251.h"
#include "platform/system.h"
#include "support/scripted_window.h"
#include "support/temp_folder.h"
#include "ui/Unit2.h"

namespace copier::ui {
namespace {

using test::TempFolder;
using test::WhenModalShown;

// Every window operation is scripted except the review, which the real window provides.
class ReviewedWindow : public test::ScriptedWindow {
 public:
  explicit ReviewedWindow(TForm2& form) : form_(form) {}

  void ShowReview() override {
    ++review_count;
    EXPECT_FALSE(timer_running) << "the review window must be shown with the timer stopped";
    form_.ShowReview();
  }
  bool ExecuteMainList() override { return form_.ExecuteMainList(); }

 private:
  TForm2& form_;
};

// A copy of src into dst, started as the execute button starts it, with the real review window.
class ReviewEndToEnd : public testing::Test {
 protected:
  ReviewEndToEnd() {
    temp.MakeFolder("program");
    temp.MakeFolder("src");
    window.options.SourceFolder = temp.TypedPath("src");
    window.options.DestinationFolder = temp.TypedPath("dst");
  }

  // Runs the copy to its end; `in_review` works the review window while it is shown. False when the copy
  // did not start or did not end.
  bool Run(const std::function<void()>& in_review) {
    WhenModalShown([&](QWidget& shown) {
      EXPECT_EQ(&shown, &form);
      in_review();
    });
    if (!StartOperation(state, window)) return false;
    for (int tick = 0; tick < 1000 && state.Driver.RunState != RunStateValue::Stop; ++tick)
      Tick(state, window);
    return state.Driver.RunState == RunStateValue::Stop;
  }

  TempFolder temp;
  EngineState state{temp.Child("program")};
  TForm2 form{state};
  ReviewedWindow window{form};
};

TEST_F(ReviewEndToEnd, AFileMovedToTheForbiddenListIsNotCopiedAndEveryOtherFileIs) {
  temp.MakeFolder("src\\sub");
  temp.WriteFile("src\\a.txt", "aaa");
  temp.WriteFile("src\\Отчёт.doc"_cpv, "отчёт"_cpv);
  temp.WriteFile("src\\sub\\left out.txt", "no");
  temp.WriteFile("src\\sub\\kept.txt", "kept");

  int main_items_shown = 0;
  ASSERT_TRUE(Run([&] {
    const LineList& main = form.Lists().Main;
    main_items_shown = static_cast<int>(main.size());
    for (std::size_t row = 0; row < main.size(); ++row) {
      if (!main[row].starts_with("\\sub\\left out.txt: ")) continue;
      const QModelIndex item = form.ListBox2->model()->index(static_cast<int>(row), 0);
      QTest::mouseClick(form.ListBox2->viewport(), Qt::LeftButton, {},
                        form.ListBox2->visualRect(item).center());
      form.Button7->click();
    }
    form.Button10->click();
  }));

  EXPECT_EQ(window.review_count, 1);
  EXPECT_EQ(main_items_shown, 6) << "two headers and four files";
  EXPECT_FALSE(std::filesystem::exists(temp.OsChild("dst\\src\\sub\\left out.txt")));
  EXPECT_EQ(temp.ReadFile("dst\\src\\a.txt"), "aaa");
  EXPECT_EQ(temp.ReadFile("dst\\src\\Отчёт.doc"_cpv), "отчёт"_cpv);
  EXPECT_EQ(temp.ReadFile("dst\\src\\sub\\kept.txt"), "kept");
  EXPECT_EQ(temp.ReadFile("src\\sub\\left out.txt"), "no");
  EXPECT_EQ(window.log_panel.back(), "Операция завершена успешно!"_cp);
  EXPECT_EQ(state.Counters.FilesSkipped, 1);
}

// The file saved from the review is the user's: the results of the run replace it, and no numbered copy
// of its name appears beside it.
TEST_F(ReviewEndToEnd, AJobSavedFromTheReviewIsReplacedByTheResultsOfThatRun) {
  temp.MakeFolder("jobs");
  temp.WriteFile("src\\a.txt", "aaa");
  window.options.SaveResults = true;
  const QString job = QString::fromStdString(temp.OsChild("jobs\\job1.txt").string());
  ASSERT_TRUE(Run([&] {
    WhenModalShown([&](QWidget& shown) {
      auto* dialog = qobject_cast<QFileDialog*>(&shown);
      ASSERT_NE(dialog, nullptr);
      dialog->selectFile(job);
      static_cast<QDialog*>(dialog)->accept();
    });
    form.Button9->click();
    EXPECT_NE(temp.ReadFile("jobs\\job1.txt").find("инфо=\"\">"_cp), std::string::npos)
        << "saved as reviewed";
    form.Button10->click();
  }));

  EXPECT_EQ(temp.ReadFile("dst\\src\\a.txt"), "aaa");
  EXPECT_NE(temp.ReadFile("jobs\\job1.txt").find("<Файл путь=\"\\a.txt\" размер=\"3 байта\" инфо=\"+\">"_cp),
            std::string::npos);
  std::vector<std::string> jobs;
  for (const auto& entry : std::filesystem::directory_iterator(temp.OsChild("jobs")))
    jobs.push_back(entry.path().filename().string());
  EXPECT_EQ(jobs, std::vector<std::string>{"job1.txt"});
  for (const auto& entry : std::filesystem::directory_iterator(temp.OsChild("program")))
    EXPECT_FALSE(entry.path().extension() == ".txt") << entry.path() << ": no dated results beside it";
}

}  // namespace
}  // namespace copier::ui
