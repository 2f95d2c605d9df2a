// Whole operations through the driver's tick, on real folders, with the scripted window standing in for
// every window.
#include "engine/driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "common/formatting.h"
#include "common/paths.h"
#include "common/text_file.h"
#include "engine/log_event.h"
#include "engine/review.h"
#include "engine/start.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"
#include "platform/system.h"
#include "support/scripted_window.h"
#include "support/temp_folder.h"

namespace copier {
namespace {

using test::ScriptedWindow;
using test::TempFolder;

// Fixture shared by every test below: a temporary tree with "program" and "src" folders, an
// EngineState whose program folder is that "program", a clock that stands still, and a scripted
// window whose options name "src" as the source and "dst" as the destination. "dst" is not made
// here. Several tests check that it is still absent at the end, which shows that nothing was
// transferred.
class DriverTest : public testing::Test {
 protected:
  void SetUp() override {
    temp.MakeFolder("program");
    temp.MakeFolder("src");
    // Results files and the fault log are written here, and the tests read them back from
    // "program".
    state.ProgramFolder = temp.Child("program");
    state.Clock = [this] { return now; };  // a slice never ends unless a test moves the clock
    window.options.SourceFolder = temp.TypedPath("src");
    window.options.DestinationFolder = temp.TypedPath("dst");
    // The default answer to the review accepts the lists as built, so a test that sets no
    // review_action runs its job to the end.
    window.review_action = [this] { ExecuteAsShown(); };
  }

  // Builds the lists from the current job list and records in the window whether the main list is
  // ticked, then executes them. The flag is set before ExecuteReview, so an action that calls this
  // helper can still overwrite it afterwards, as the cancel-after-failures test does.
  void ExecuteAsShown() {
    const ReviewLists lists = BuildReviewLists(state.JobList);
    window.execute_main_list = lists.ExecuteMainList;
    ExecuteReview(state, lists);
  }

  // Ticks until the operation has stopped; the count of ticks it took.
  int RunToEnd() {
    // The cap of 1000 ticks turns a driver that never stops into a test failure instead of a hang.
    // The returned count lets tests pin how many slices a run took: two for a plain copy, one for
    // a cancel walking a long list.
    for (int ticks = 1; ticks <= 1000; ++ticks) {
      Tick(state, window);
      if (state.Driver.RunState == RunStateValue::Stop) return ticks;
    }
    // Zero is returned only on this failure path. Callers that compare the count then fail too.
    ADD_FAILURE() << "the operation did not end";
    return 0;
  }

  // An empty log gives "", so a comparison against the last line never reads past an empty list.
  std::string LastLogLine() const { return state.Log.Lines().empty() ? "" : state.Log.Lines().back(); }
  bool Exists(std::string_view relative) const { return std::filesystem::exists(temp.OsChild(relative)); }

  TempFolder temp;
  EngineState state;
  ScriptedWindow window;
  // The clock's value. It moves only when a test replaces state.Clock, as the close-while-running
  // test does.
  double now = 1e6;
};

// Covers one top-level file, one nested file and one nested empty folder. Each lands under
// "dst\src", so the source folder's own name is kept below the destination.
TEST_F(DriverTest, ACopyRunsThroughEveryStageAndSavesItsResults) {
  temp.WriteFile("src\\a.txt", "aaa");
  temp.MakeFolder("src\\sub\\empty");
  temp.WriteFile("src\\sub\\b.txt", "bb");
  // A successful start leaves the window marked as running until the run stops.
  ASSERT_TRUE(StartOperation(state, window));
  EXPECT_TRUE(window.operation_running);
  // Only the first of the two ticks has to cross from the scan into the transfer; a moving clock
  // would need more ticks.
  EXPECT_EQ(RunToEnd(), 2)
      << "with a slice that never ends: the scan and the priority pass, then the main pass";
  EXPECT_EQ(temp.ReadFile("dst\\src\\a.txt"), "aaa");
  EXPECT_EQ(temp.ReadFile("dst\\src\\sub\\b.txt"), "bb");
  EXPECT_TRUE(std::filesystem::is_directory(temp.OsChild("dst\\src\\sub\\empty")));
  EXPECT_EQ(LastLogLine(), "Операция завершена успешно!"_cp);
  EXPECT_FALSE(window.operation_running);
  // Exactly one review and one notice, and the notice is closed by the end.
  EXPECT_EQ(window.review_count, 1);
  EXPECT_EQ(window.notices.size(), 1u);
  EXPECT_FALSE(window.notices[0].open);
  // The counter shows "2 / 2": the two files count, and the empty folder does not.
  EXPECT_EQ(window.StatusText(StatusLine::Label3), "Количество обработанных файлов: 2 / 2"_cp);

  // The saved results equal the final job list line for line. They lie in the program folder, and
  // both file lines carry the info attribute "+".
  LineList results;
  ASSERT_TRUE(LoadTextFile(results, state.Driver.ResultsFilePath));
  EXPECT_EQ(results, state.JobList);
  EXPECT_EQ(FolderPart(state.Driver.ResultsFilePath), temp.Child("program"));
  EXPECT_EQ(std::count_if(
                results.begin(), results.end(),
                [](const std::string& line) { return GetAttribute(line, kFileTag, kInfoAttribute) == "+"; }),
            2);
}

// Typed into the window, "src" and "dst" are the program folder's, not those of the folder current: the
// fixture's own "src" there is left alone.
TEST_F(DriverTest, RelativeFoldersLieInTheProgramFolder) {
  // A decoy: had "src" been resolved against the current folder, which is set to the temp root
  // just below, this file would have been copied to the root's "dst".
  temp.WriteFile("src\\stray.txt", "stray");
  temp.MakeFolder("program\\src");
  temp.WriteFile("program\\src\\a.txt", "aaa");
  // Makes the current folder differ from the program folder, so the two resolutions of a relative
  // path lead to different places.
  std::filesystem::current_path(temp.OsChild(""));
  window.options.SourceFolder = "src";
  window.options.DestinationFolder = "dst";
  ASSERT_TRUE(StartOperation(state, window)) << (window.refusals.empty() ? "" : window.refusals.back());
  RunToEnd();
  EXPECT_EQ(temp.ReadFile("program\\dst\\src\\a.txt"), "aaa");
  EXPECT_FALSE(Exists("dst"));
  EXPECT_EQ(state.JobList.front(), SourceLine("src")) << "the job keeps the folder as it was typed";
}

// The save fails only at the end: the run still finishes, sets ResultsNotSaved and names the path
// in its last log line.
TEST_F(DriverTest, AResultsFileThatCannotBeWrittenIsReported) {
  temp.WriteFile("src\\a.txt", "a");
  ASSERT_TRUE(StartOperation(state, window));
  // Replaced after the start, because the start chooses the results path; a value set before it
  // would not survive.
  state.Driver.ResultsFilePath = temp.Child("missing\\results.txt");
  RunToEnd();
  EXPECT_TRUE(state.Driver.ResultsNotSaved);
  EXPECT_EQ(LastLogLine(),
            "Не удалось сохранить результаты в файл: "_cp + temp.Child("missing\\results.txt"));
}

// Another run that started in the same second has taken the dated name: its results are kept, and these
// go under the next free number.
TEST_F(DriverTest, ATakenResultsNameGetsANumberAndIsNeverWrittenOver) {
  temp.WriteFile("src\\a.txt", "a");
  // Both the dated name and its "(2)" are taken, so the save must step past each taken number to
  // "(3)". The contents of both files are then checked to be unchanged.
  temp.WriteFile("program\\2026 01 02 - 03 04 05.txt", "first run");
  temp.WriteFile("program\\2026 01 02 - 03 04 05 (2).txt", "second run");
  ASSERT_TRUE(StartOperation(state, window));
  state.Driver.ResultsFilePath = temp.Child("program\\2026 01 02 - 03 04 05.txt");
  RunToEnd();
  EXPECT_FALSE(state.Driver.ResultsNotSaved);
  EXPECT_EQ(state.Driver.ResultsFilePath, temp.Child("program\\2026 01 02 - 03 04 05 (3).txt"));
  EXPECT_EQ(temp.ReadFile("program\\2026 01 02 - 03 04 05.txt"), "first run");
  EXPECT_EQ(temp.ReadFile("program\\2026 01 02 - 03 04 05 (2).txt"), "second run");
  LineList results;
  ASSERT_TRUE(LoadTextFile(results, state.Driver.ResultsFilePath));
  EXPECT_EQ(results, state.JobList);
}

TEST_F(DriverTest, WithThePriorityFilesOnlyTheMainListIsSkipped) {
  temp.WriteFile("src\\photo.jpg", "jpg");
  temp.WriteFile("src\\note.txt", "txt");
  window.options.PriorityPatterns = "*.jpg";
  ASSERT_TRUE(StartOperation(state, window));
  RunToEnd();
  EXPECT_FALSE(window.execute_main_list) << "a priority file unticks the main list";
  EXPECT_TRUE(Exists("dst\\src\\photo.jpg"));
  EXPECT_FALSE(Exists("dst\\src\\note.txt"));
  EXPECT_EQ(state.Counters.FilesSkipped, 1);
  EXPECT_NE(std::find(state.Log.Lines().begin(), state.Log.Lines().end(),
                      "По запросу пользователя в первую очередь обработаны файлы:"_cp),
            state.Log.Lines().end());
}

// Every file is forbidden and empty folders are off, so the job holds nothing to transfer. It
// still ends with the success line within two ticks and never creates "dst".
TEST_F(DriverTest, AJobWithNothingToTransferFinishesAtOnce) {
  temp.WriteFile("src\\a.txt", "a");
  window.options.ForbiddenPatterns = "*";
  window.options.EmptyFolders = false;
  ASSERT_TRUE(StartOperation(state, window));
  EXPECT_LE(RunToEnd(), 2);
  EXPECT_EQ(LastLogLine(), "Операция завершена успешно!"_cp);
  EXPECT_FALSE(Exists("dst"));
}

// The run before left its counts and its start behind; a cancel in the review transferred nothing and has
// nothing to forecast, report or save.
TEST_F(DriverTest, CancelInTheReviewEndsWithTheCancelLineNoForecastAndNoResultsFile) {
  // Leftovers of a supposed earlier run: a start three seconds back, 7 files and 7000 bytes done.
  // The status lines must not show them after this run's cancel.
  temp.WriteFile("src\\a.txt", "a");
  state.Counters.StartTime = Now() - 3;
  state.Counters.FilesDone = 7;
  state.Counters.BytesDone = 7000;
  // Built with the same formatting the status line uses, so an equal text would mean the old start
  // time was still displayed.
  const std::string previous_start = "Время начала операции: "_cp + DateTimeText(state.Counters.StartTime);
  window.review_action = [this] { CancelReview(state); };
  ASSERT_TRUE(StartOperation(state, window));
  RunToEnd();
  EXPECT_EQ(LastLogLine(), "Операция отменена пользователем!"_cp);
  EXPECT_FALSE(Exists("dst"));
  // The results file name is joined to "program"; its absence shows the cancel saved nothing.
  EXPECT_FALSE(Exists(FileNamePart(state.Driver.ResultsFilePath).insert(0, "program\\")));
  EXPECT_EQ(window.StatusText(StatusLine::Label12), "");
  EXPECT_NE(window.StatusText(StatusLine::Label8), previous_start);
  // The counter has restarted from this job: none done of its one file.
  EXPECT_EQ(window.StatusText(StatusLine::Label3), "Количество обработанных файлов: 0 / 1"_cp);
}

// Skips StartOperation and sets the state directly: a job of 100000 file lines marked "+", one
// size entry per job line, and the driver already cancelling in the transfer stage. With the
// frozen clock, one tick must carry the cancel through the whole list.
TEST_F(DriverTest, CancelWalksAnyRestOfTheListWithinOneSlice) {
  state.JobList = {SourceLine(temp.Child("src")), DestinationLine(temp.Child("dst"))};
  for (int i = 0; i < 100000; ++i)
    state.JobList.push_back(FileLine("\\f" + std::to_string(i), "1 байт"_cpv, "+"));
  state.LineSizes.assign(state.JobList.size(), 1);
  state.Driver.RunState = RunStateValue::Cancel;
  state.Driver.Stage = OperationStage::Transfer;
  // No results file is wanted, so the finish has only the cancel to report.
  window.options.SaveResults = false;
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(LastLogLine(), "Операция отменена пользователем!"_cp);
}

// A settings file that could not be read when the program started stays as it is, and the start says so.
TEST_F(DriverTest, AStartSaysThatUnreadSettingsWereNotSaved) {
  // The settings file exists but is flagged as unread. The start must log that the settings were
  // not saved to that path and must leave the file's content as it was.
  temp.WriteFile("src\\a.txt", "a");
  temp.WriteFile("program\\settings.ini", "kept");
  state.SettingsFilePath = temp.Child("program\\settings.ini");
  state.SettingsFileUnread = true;
  ASSERT_TRUE(StartOperation(state, window));
  RunToEnd();
  const auto& log = state.Log.Lines();
  EXPECT_NE(std::find(log.begin(), log.end(), "Настройки не сохранены в файл: "_cp + state.SettingsFilePath),
            log.end());
  EXPECT_EQ(temp.ReadFile("program\\settings.ini"), "kept");
}

// However soon the cancel came (here during the scan, as a terminal's signal does), before the transfer
// has started a file no file is handled: a delete or a small file would otherwise be done at once.
TEST_F(DriverTest, ACancelBeforeTheTransferHandlesNoFile) {
  // Files are rewritten on each pass, and a delete needs no destination, so each mode starts from
  // the same tree. The state itself is carried over from pass to pass.
  for (const OperationMode mode : {OperationMode::Copy, OperationMode::Move, OperationMode::Delete}) {
    temp.WriteFile("src\\a.txt", "a");
    temp.WriteFile("src\\b.txt", "b");
    window.options.Mode = mode;
    if (mode == OperationMode::Delete) window.options.DestinationFolder.clear();
    window.cancel_arrived = false;
    // The cancel flag goes up inside the review action, before the lists are executed, so it is
    // already pending when the transfer stage would begin.
    window.review_action = [this] {
      window.cancel_arrived = true;
      ExecuteAsShown();
    };
    ASSERT_TRUE(StartOperation(state, window));
    RunToEnd();
    EXPECT_EQ(temp.ReadFile("src\\a.txt"), "a");
    EXPECT_EQ(temp.ReadFile("src\\b.txt"), "b");
    EXPECT_FALSE(Exists("dst"));
    EXPECT_EQ(state.Counters.FilesDone, 0);
    EXPECT_EQ(LastLogLine(), "Операция отменена пользователем!"_cp);
  }
}

// The closing line tells of the cancel, and the failures before it can still be listed by category.
TEST_F(DriverTest, ACancelAfterFailuresStillShowsThem) {
  // The destination already holds an older a.jpg. The priority pass therefore fails that file as
  // an existing target.
  temp.WriteFile("src\\a.jpg", "new");
  temp.MakeFolder("dst\\src");
  temp.WriteFile("dst\\src\\a.jpg", "old");
  temp.WriteFile("src\\b.txt", "b");
  window.options.PriorityPatterns = "*.jpg";
  // ExecuteAsShown unticks the main list because of the priority file; ticking it back on means
  // b.txt would be copied if the cancel did not stop the run.
  window.review_action = [this] {
    ExecuteAsShown();
    window.execute_main_list = true;
  };
  ASSERT_TRUE(StartOperation(state, window));
  Tick(state, window);  // the priority pass: the existing target fails
  ASSERT_EQ(state.Driver.RunState, RunStateValue::Process);
  // Cancelled between the priority pass and the main pass. Afterwards b.txt must be absent, and
  // the old a.jpg must be untouched.
  CancelOperation(state, window);
  RunToEnd();
  EXPECT_EQ(LastLogLine(), "Операция отменена пользователем!"_cp);
  // The only failure category listed is the one from the priority pass.
  EXPECT_EQ(window.error_categories, (std::vector<std::string>{"Такие файлы уже существуют:"_cp}));
  EXPECT_FALSE(Exists("dst\\src\\b.txt"));
  EXPECT_EQ(temp.ReadFile("dst\\src\\a.jpg"), "old");
}

// A move of a file, a file two folders deep and an empty folder. Afterwards the whole source tree,
// its root included, is gone. The empty folder is created in the destination, and the log holds
// both the removal heading and the creation heading for empty folders.
TEST_F(DriverTest, AMoveTakesItsEmptiedFoldersAlongBottomUp) {
  temp.WriteFile("src\\a.txt", "a");
  temp.MakeFolder("src\\deep\\deeper");
  temp.WriteFile("src\\deep\\deeper\\b.txt", "b");
  temp.MakeFolder("src\\empty");
  window.options.Mode = OperationMode::Move;
  ASSERT_TRUE(StartOperation(state, window));
  RunToEnd();
  EXPECT_FALSE(Exists("src")) << "the source folder goes too once it is empty";
  EXPECT_EQ(temp.ReadFile("dst\\src\\deep\\deeper\\b.txt"), "b");
  EXPECT_TRUE(std::filesystem::is_directory(temp.OsChild("dst\\src\\empty")));
  EXPECT_EQ(LastLogLine(), "Операция завершена успешно!"_cp);
  const auto& log = state.Log.Lines();
  EXPECT_NE(std::find(log.begin(), log.end(), "Удаление пустых папок:"_cp), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Создание пустых папок:"_cp), log.end());
}

// Deleting with "*.bak" forbidden leaves x.bak, so neither "keep" nor "src" can be removed. The
// run ends with errors.
TEST_F(DriverTest, DeletingKeepsAFolderThatStillHoldsAForbiddenFile) {
  temp.MakeFolder("src\\keep");
  temp.WriteFile("src\\keep\\x.bak", "x");
  temp.WriteFile("src\\keep\\y.txt", "y");
  window.options.Mode = OperationMode::Delete;
  window.options.DestinationFolder.clear();
  window.options.ForbiddenPatterns = "*.bak";
  ASSERT_TRUE(StartOperation(state, window));
  RunToEnd();
  EXPECT_TRUE(Exists("src\\keep\\x.bak"));
  EXPECT_FALSE(Exists("src\\keep\\y.txt"));
  EXPECT_EQ(LastLogLine(), "Операция завершена с ошибками!"_cp);
  EXPECT_EQ(window.error_categories, (std::vector<std::string>{"Не удалены папки:"_cp}));
  // Both folders are listed under the not-removed category, child before parent.
  EXPECT_EQ(ErrorsOfCategory(state.ErrorList, "Не удалены папки:"_cp),
            (LineList{temp.TypedPath("src") + "\\keep", temp.TypedPath("src")}));
}

// Run again from its results file, a finished move finds its source folders gone: what it was run for.
TEST_F(DriverTest, AMoveRunAgainFromItsResultsCountsItsGoneFoldersAsRemoved) {
  // The first run is a move that saves its results and empties and removes "src". The second run
  // starts from that results file without a new scan. The start must accept the missing source
  // because every file line is done, and the run must end with no errors and the moved file still
  // in place.
  temp.MakeFolder("src\\deep");
  temp.WriteFile("src\\deep\\a.txt", "a");
  temp.MakeFolder("src\\empty");
  window.options.Mode = OperationMode::Move;
  window.options.SaveResults = true;
  ASSERT_TRUE(StartOperation(state, window));
  RunToEnd();
  ASSERT_FALSE(Exists("src"));
  ASSERT_EQ(LastLogLine(), "Операция завершена успешно!"_cp);

  // Answers the question of whether to scan anew.
  window.rescan_answers.push_back(false);  // no new scan
  ASSERT_TRUE(StartFromJobFile(state, window, state.Driver.ResultsFilePath));
  RunToEnd();
  EXPECT_EQ(LastLogLine(), "Операция завершена успешно!"_cp);
  EXPECT_TRUE(state.ErrorList.empty()) << state.ErrorList.front();
  EXPECT_EQ(temp.ReadFile("dst\\src\\deep\\a.txt"), "a");
}

// A folder that cannot be removed without a call of the system failing still says why.
TEST_F(DriverTest, AFolderNotRemovedSaysWhyEvenWhenNoCallOfTheSystemFailed) {
  // The job lists one folder line that cannot be removed. The failure note for it must still carry
  // the reason "Invalid argument".
  temp.MakeFolder("src");
  // An older version's unspellable byte names nothing.
  SaveTextFile({SourceLine(temp.TypedPath("src")), DestinationLine(temp.TypedPath("dst")),
                FolderLine("\\old\x98name")},
               temp.Child("job.txt"));
  window.options.Mode = OperationMode::Move;
  window.rescan_answers.push_back(false);
  ASSERT_TRUE(StartFromJobFile(state, window, temp.Child("job.txt")));
  RunToEnd();
  const auto not_removed =
      std::find_if(state.Failures.begin(), state.Failures.end(),
                   [](const FailureNote& note) { return note.Category == "Не удалены папки:"_cpv; });
  ASSERT_NE(not_removed, state.Failures.end());
  EXPECT_EQ(not_removed->Reason, "Invalid argument");
}

// A job whose source folder is not there is refused before anything is done, as the window's field
// refuses it: a disk not mounted would otherwise give an empty job that reports success. A block whose
// every file is done has nothing to do there: a finished move run again from its results.
TEST_F(DriverTest, AJobFileWhoseSourceFolderIsNotThereIsRefused) {
  // A regular file to serve as a source that is not a folder.
  temp.WriteFile("file", "a file");
  const struct {
    const char* name;
    std::string source;
    LineList files;
  } cases[] = {
      {"missing", temp.TypedPath("missing"), {}},
      {"a file", temp.TypedPath("file"), {}},
      {"a file below it", temp.TypedPath("file") + "/sub", {}},
      {"files left to do",
       temp.TypedPath("missing"),
       {FileLine("\\a", "1 байт"_cpv, "+"), FileLine("\\b", "1 байт"_cpv, "-")}},
  };
  // Every case is tried in every mode. Each start must be refused with exactly one message naming
  // the source as written in the job.
  for (const auto& c : cases) {
    for (const OperationMode mode : {OperationMode::Copy, OperationMode::Move, OperationMode::Delete}) {
      LineList job = {SourceLine(c.source), DestinationLine(temp.TypedPath("dst")), FolderLine("")};
      job.insert(job.end(), c.files.begin(), c.files.end());
      SaveTextFile(job, temp.Child("job.txt"));
      window.options.Mode = mode;
      // Cleared on each pass, so the size check counts only this start's refusals.
      window.refusals.clear();
      EXPECT_FALSE(StartFromJobFile(state, window, temp.Child("job.txt"))) << c.name;
      ASSERT_EQ(window.refusals.size(), 1u) << c.name;
      EXPECT_EQ(window.refusals.front(), "Неверно указана исходная папка: "_cp + c.source) << c.name;
    }
  }
  // No case, in any mode, created the destination.
  EXPECT_FALSE(Exists("dst"));
}

// One folder line climbs out of "src" to an existing empty folder; the other climbs two levels to
// a name that does not exist. Under move and delete, the first must survive and the second must
// never be created, either in the temp root or in the folder above it. Each run must end with
// errors.
TEST_F(DriverTest, FolderLinesThatClimbOutOfTheirFoldersAreRefused) {
  temp.MakeFolder("outside\\empty");
  // A real destination, so the move has somewhere to create empty folders.
  temp.MakeFolder("dst");
  SaveTextFile({SourceLine(temp.TypedPath("src")), DestinationLine(temp.TypedPath("dst")),
                FolderLine("\\..\\outside\\empty"), FolderLine("\\..\\..\\made")},
               temp.Child("job.txt"));
  for (const OperationMode mode : {OperationMode::Move, OperationMode::Delete}) {
    window.options.Mode = mode;
    window.rescan_answers.push_back(false);
    ASSERT_TRUE(StartFromJobFile(state, window, temp.Child("job.txt")));
    RunToEnd();
    EXPECT_TRUE(Exists("outside\\empty"));
    EXPECT_FALSE(Exists("made"));
    EXPECT_FALSE(std::filesystem::exists(temp.OsChild("").parent_path() / "made"));
    EXPECT_EQ(LastLogLine(), "Операция завершена с ошибками!"_cp);
  }
}

// Each case has the job start first; then one of its folders is renamed away and replaced with a
// link to "outside". The run must leave "outside" as it was: its file still reads "theirs", and
// the folder still holds just its two entries.
TEST_F(DriverTest, AFolderSwappedForALinkAfterTheStartRedirectsNothing) {
  const struct {
    const char* swapped;  // renamed away after the start, a link to "outside" put in its place
    OperationMode mode;
  } cases[] = {{"src", OperationMode::Move}, {"dst", OperationMode::Copy}};
  for (const auto& c : cases) {
    // A fresh tree and a fresh engine for each case, so the first case's link and results cannot
    // affect the second.
    const TempFolder folder;
    folder.MakeFolder("src\\b");
    folder.WriteFile("src\\b\\f.txt", "mine");
    folder.MakeFolder("dst");
    folder.MakeFolder("outside\\b");
    folder.WriteFile("outside\\b\\f.txt", "theirs");
    state = EngineState();
    window.options.Mode = c.mode;
    window.options.SourceFolder = folder.TypedPath("src");
    window.options.DestinationFolder = folder.TypedPath("dst");
    ASSERT_TRUE(StartOperation(state, window)) << c.swapped;
    std::filesystem::rename(folder.OsChild(c.swapped), folder.OsChild("renamed"));
    // The link's target is relative, so it resolves to this tree's own "outside".
    std::filesystem::create_directory_symlink("outside", folder.OsChild(c.swapped));
    RunToEnd();
    EXPECT_EQ(folder.ReadFile("outside\\b\\f.txt"), "theirs") << c.swapped;
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(folder.OsChild("outside")),
                            std::filesystem::recursive_directory_iterator()),
              2)
        << c.swapped << ": nothing written into the link's folder";
    // The move still took the real file to the destination. The copy wrote into the real
    // destination, which now goes by the name "renamed".
    const std::string copy = c.mode == OperationMode::Move ? "dst\\src\\b\\f.txt" : "renamed\\src\\b\\f.txt";
    EXPECT_EQ(folder.ReadFile(copy), "mine") << c.swapped;
  }
}

// While idle, the first close request is refused and turned into a cancel. The next tick asks the
// window to close once, and the request that follows is allowed.
TEST_F(DriverTest, CloseWhileIdleClosesWithinATick) {
  EXPECT_FALSE(RequestClose(state)) << "the first request becomes a cancel";
  Tick(state, window);
  EXPECT_EQ(window.close_requests, 1);
  EXPECT_TRUE(RequestClose(state)) << "the close it caused is let through";
}

TEST_F(DriverTest, CloseWhileRunningCancelsAndClosesWhenStopped) {
  // A 1 MiB file read in 4096-byte chunks, together with a second file that is never reached.
  temp.WriteFile("src\\big.bin", std::string(1 << 20, 'x'));
  temp.WriteFile("src\\other.bin", "x");
  window.options.ChunkSize = "4096";
  ASSERT_TRUE(StartOperation(state, window));
  // Every chunk takes 20 ms, too long a part of the slice for a kernel copy to ask for more: the big file
  // spans ticks.
  state.Clock = [this] { return now += 20; };
  // Up to three ticks, stopping as soon as the big file's target is open, that is, as soon as its
  // copy is under way.
  for (int i = 0; i < 3 && !state.Transfer.TargetHandle.IsOpen(); ++i)
    Tick(state, window);
  ASSERT_EQ(state.Driver.RunState, RunStateValue::Process);
  ASSERT_TRUE(state.Transfer.TargetHandle.IsOpen());
  // Refused while a file is open, so the request becomes a cancel.
  EXPECT_FALSE(RequestClose(state));
  // Answers yes to deleting the unfinished target.
  window.delete_unfinished_answers.push_back(true);
  Tick(state, window);  // the tick goes on with the file and cancels at its end
  EXPECT_EQ(state.Driver.RunState, RunStateValue::Cancel);
  EXPECT_EQ(window.close_requests, 0);
  Tick(state, window);  // the next slice stops the file, and the finish lets the window close
  EXPECT_EQ(state.Driver.RunState, RunStateValue::Stop);
  EXPECT_EQ(window.close_requests, 1);
  // The half-written target is reported and deleted; the source is kept.
  EXPECT_EQ(window.unfinished_targets, std::vector<std::string>{temp.TypedPath("dst") + "\\src\\big.bin"});
  EXPECT_FALSE(Exists("dst\\src\\big.bin"));
  EXPECT_TRUE(Exists("src\\big.bin"));
  EXPECT_EQ(LastLogLine(), "Операция отменена пользователем!"_cp)
      << "a cancelled run never reads as a success";
}

// The review action throws three times. After each throw the tick leaves the stage at Review, so
// the next tick tries it again. The fourth attempt succeeds and the file is copied.
TEST_F(DriverTest, AFaultInATickIsLoggedOnceAndTheStageTriedAgain) {
  temp.WriteFile("src\\a.txt", "a");
  int faults = 3;
  window.review_action = [&] {
    if (faults-- > 0) throw std::runtime_error("review failed");
    ExecuteAsShown();
  };
  ASSERT_TRUE(StartOperation(state, window));
  for (int i = 0; i < 3; ++i) {
    Tick(state, window);
    EXPECT_EQ(state.Driver.Stage, OperationStage::Review);
  }
  RunToEnd();
  EXPECT_EQ(temp.ReadFile("dst\\src\\a.txt"), "a");
  // Three faults give one line in the program's fault log, not three.
  LineList faults_logged;
  ASSERT_TRUE(LoadTextFile(faults_logged, temp.Child("program\\Ошибки программы.txt"_cpv)));
  ASSERT_EQ(faults_logged.size(), 1u);
  EXPECT_TRUE(faults_logged[0].starts_with("procedure TForm1.Timer1Timer: Ошибка на этапе 3 ("_cp));
}

// copier-cli without a home folder runs with no program folder: its fault log would lie at the root.
TEST_F(DriverTest, WithoutAProgramFolderAFaultIsLoggedNowhere) {
  // Checked absent before the run, so the last check shows that this run wrote nothing at the
  // root. The removal afterwards clears away a file left by a failing run.
  const std::filesystem::path at_the_root = "/" + Utf8FromCp1251("Ошибки программы.txt"_cpv);
  ASSERT_FALSE(std::filesystem::exists(at_the_root));
  temp.WriteFile("src\\a.txt", "a");
  state.ProgramFolder.clear();
  bool thrown = false;
  window.review_action = [&] {
    // std::exchange throws only on the first call. Every later call sets the flag again and runs
    // the review.
    if (!std::exchange(thrown, true)) throw std::runtime_error("review failed");
    ExecuteAsShown();
  };
  ASSERT_TRUE(StartOperation(state, window));
  RunToEnd();
  EXPECT_TRUE(thrown);
  EXPECT_EQ(temp.ReadFile("dst\\src\\a.txt"), "a");
  EXPECT_FALSE(std::filesystem::exists(at_the_root));
  std::filesystem::remove(at_the_root);
}

// Each case changes one option in a copy of the fixture's options, on a fresh window. The start
// must refuse with exactly that one message, leave the run state Empty and not mark the window as
// running. The settings file must stay untouched throughout.
TEST_F(DriverTest, TheStartRefusesWhatCannotRunAndChangesNothing) {
  temp.WriteFile("program\\Программа.ini"_cpv, "untouched");
  const struct {
    const char* name;
    std::function<void(OperationOptions&)> change;
    std::string message;
  } cases[] = {
      {"no source", [](OperationOptions& o) { o.SourceFolder.clear(); }, "Выберите исходную папку:"_cp},
      {"no destination", [](OperationOptions& o) { o.DestinationFolder.clear(); },
       "Выберите конечную папку:"_cp},
      {"missing source", [&](OperationOptions& o) { o.SourceFolder = temp.Child("missing"); },
       "Неверно указана исходная папка: "_cp + temp.Child("missing")},
      {"a drive path", [](OperationOptions& o) { o.DestinationFolder = "D:\\Архив"_cp; },
       "Неверно указана конечная папка: D:\\Архив"_cp},
      {"a quote in a folder", [&](OperationOptions& o) { o.DestinationFolder = temp.Child("a\"b"); },
       "Недопустимый символ в имени папки: "_cp + temp.Child("a\"b")},
      {"a zero chunk", [](OperationOptions& o) { o.ChunkSize = "0"; },
       "Неверно указано количество байт для копирования: 0"_cp},
      {"a huge chunk", [](OperationOptions& o) { o.ChunkSize = "99999999999999"; },
       "Неверно указано количество байт для копирования: 99999999999999"_cp},
      // A number's separator becomes part of each target's name; a separator would make it a path.
      {"a slash in the number's separator",
       [](OperationOptions& o) {
         // The separator is only checked when numbering is on.
         o.AddNumber = true;
         o.NumberSeparator = "/../";
       },
       "Недопустимый символ в разделителе номера: /../"_cp},
      {"a backslash in the number's separator",
       [](OperationOptions& o) {
         o.AddNumber = true;
         o.NumberSeparator = "\\";
       },
       "Недопустимый символ в разделителе номера: \\"_cp},
  };
  for (const auto& c : cases) {
    ScriptedWindow refusing;
    refusing.options = window.options;
    c.change(refusing.options);
    EXPECT_FALSE(StartOperation(state, refusing)) << c.name;
    EXPECT_EQ(refusing.refusals, std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(state.Driver.RunState, RunStateValue::Empty) << c.name;
    EXPECT_FALSE(refusing.operation_running) << c.name;
  }
  EXPECT_EQ(temp.ReadFile("program\\Программа.ini"_cpv), "untouched");

  // The unchanged fixture options with Delete mode still start, and the job's destination line is
  // written empty.
  window.options.Mode = OperationMode::Delete;
  window.options.DestinationFolder.clear();
  EXPECT_TRUE(StartOperation(state, window)) << "deleting needs no destination";
  EXPECT_EQ(state.JobList[1], DestinationLine(""));
}

// The job file asks one question, whose wording and suggested answer fill the source line's
// placeholder. The scripted answer supplies the real source, and the answer to the rescan question
// declines a new scan. The start then goes straight to Review, with only the listed a.txt to copy.
TEST_F(DriverTest, AJobFileAsksItsQuestionsAndMayGoStraightToTheReview) {
  temp.WriteFile("src\\a.txt", "a");
  temp.WriteFile("src\\b.txt", "b");
  SaveTextFile({"<Вопрос формулировка=\"Откуда\" ответ=\"nowhere\">"_cp, SourceLine("<Откуда>"_cp),
                DestinationLine(temp.TypedPath("dst")), FileLine("\\a.txt", "1 байт"_cpv, "")},
               temp.Child("job.txt"));
  window.options.SaveResults = true;
  // Queued answers are used in order, one for each question.
  window.value_answers.push_back(temp.TypedPath("src"));
  window.rescan_answers.push_back(false);
  ASSERT_TRUE(StartFromJobFile(state, window, temp.Child("job.txt")));
  EXPECT_FALSE(window.options.SaveResults) << "a job file is never overwritten by its results";
  EXPECT_EQ(state.Driver.Stage, OperationStage::Review);
  ASSERT_EQ(window.asked_values.size(), 1u);
  EXPECT_EQ(window.asked_values[0].wording, "Откуда"_cp);
  EXPECT_EQ(window.asked_values[0].initial, "nowhere");
  RunToEnd();
  EXPECT_TRUE(Exists("dst\\src\\a.txt"));
  EXPECT_FALSE(Exists("dst\\src\\b.txt")) << "without a new scan only the listed file goes";

  // A fresh window, so its refusals hold only the message about the unreadable file.
  ScriptedWindow other;
  EXPECT_FALSE(StartFromJobFile(state, other, temp.Child("missing.txt")));
  EXPECT_EQ(other.refusals,
            std::vector<std::string>{"Невозможно прочитать файл: "_cp + temp.Child("missing.txt")});
}

}  // namespace
}  // namespace copier
