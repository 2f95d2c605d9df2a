/*
 * Tests for the step that copies, moves or deletes one job line at a time within a time slice,
 * plus the PathBelowFolder and IsUsableChunkSize helpers. Most tests use OneBlock, which supplies
 * a temporary folder with src and dst, an EngineState, a recording window, AddFile and AddLine to
 * append job lines, and a settable clock step. Step takes a TransferMode: Start begins the current
 * line, Continue resumes it with the handles left open in state.Transfer, and CloseOnly only
 * closes them. Step returns a TransferResult telling whether the line finished and whether the
 * slice ran out. Info gives the line's verdict: "+", "-" or empty, and Logged tells whether a log
 * category was written.
 */
#include "engine/transfer.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/paths.h"
#include "common/strings.h"
#include "engine/log_event.h"
#include "job/job_list.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"
#include "support/one_block.h"

namespace copier {
namespace {

using test::kChunk;
using test::OneBlock;
using test::Pattern;
using test::TempFolder;

// Inheriting OneBlock lets the test bodies use its members directly. Table-driven tests build a
// fresh OneBlock for each case instead.
class TransferTest : public testing::Test, public OneBlock {};

TEST_F(TransferTest, LargeFileTakesTwoChunksInOneSliceAndFinishesInTheNext) {
  const std::string bytes = Pattern(150000);
  AddFile("\\big.bin", bytes);
  clock_step = 30;  // the slice of 50 ms ends after the second chunk
  EXPECT_EQ(Step(TransferMode::Start), TransferResult::SliceUsedUp);
  EXPECT_EQ(state.Counters.FileBytesDone, 2 * kChunk);
  // Until the copy completes, nothing appears at the final target name.
  EXPECT_FALSE(Exists("dst\\src\\big.bin")) << "under its name only when complete";
  EXPECT_TRUE(state.Transfer.SourceHandle.IsOpen() && state.Transfer.TargetHandle.IsOpen());
  EXPECT_EQ(Info(), "");

  EXPECT_EQ(Step(TransferMode::Continue), TransferResult::LineDone);
  EXPECT_EQ(temp.ReadFile("dst\\src\\big.bin"), bytes);
  // The verdict is set only when the line finishes; after the first slice it was still empty.
  EXPECT_EQ(Info(), "+");
  EXPECT_FALSE(state.Transfer.SourceHandle.IsOpen() || state.Transfer.TargetHandle.IsOpen());
  // FileBytesDone counts within the current file and is reset when it finishes, while BytesDone
  // keeps the total of 150000.
  EXPECT_EQ(state.Counters.FileBytesDone, 0);
  EXPECT_EQ(state.Counters.BytesDone, 150000);
  EXPECT_EQ(state.Counters.FilesDone, 1);
  // The creation of the target folder is logged in its own section, ahead of the processed file.
  EXPECT_EQ(state.Log.Lines(), (LineList{"", "Создание папок:"_cp, "   " + temp.Child("dst\\src"), "",
                                         "Обработаны файлы:"_cp, "   big.bin"}));
}

// A disk that moves a fixed number of bytes a millisecond, as the slice clock tells it: the kernel is
// asked for far more than a chunk at a time, yet every slice ends within its interval, and a cancel is
// seen within the interval it arrives in.
TEST_F(TransferTest, KernelCopiesGrowYetEverySliceEndsWithinItsInterval) {
  // At 40 KiB a millisecond, a 50 ms slice moves 50 × 40960 = 2,048,000 bytes.
  constexpr std::int64_t kBytesPerMillisecond = 40 * 1024;
  constexpr std::int64_t kSliceBytes = 50 * kBytesPerMillisecond;  // 32 chunks
  int readings = 0;
  now = 0;
  // The clock is derived from the bytes moved, so time advances only as data is copied. Each
  // reading is counted, so the test can see how often Step looks at the clock.
  state.Clock = [&] {
    ++readings;
    return now = static_cast<double>(state.Counters.BytesDone) / kBytesPerMillisecond;
  };
  // 24 << 20 is 25,165,824 bytes. The first six slices move at most about 6 × 2.1 MB, so the file
  // never finishes before the cancel.
  AddFile("\\large.bin", Pattern(24 << 20));
  ASSERT_EQ(Step(TransferMode::Start), TransferResult::SliceUsedUp);
  for (int tick = 0; tick < 4; ++tick) {
    const std::int64_t before = state.Counters.BytesDone;
    readings = 0;
    ASSERT_EQ(Step(TransferMode::Continue), TransferResult::SliceUsedUp);
    // A slice must move at least its own worth of bytes and overshoot by no more than one chunk.
    EXPECT_GE(state.Counters.BytesDone - before, kSliceBytes) << tick;
    EXPECT_LE(state.Counters.BytesDone - before, kSliceBytes + kChunk) << tick;
    EXPECT_LE(readings, 8) << tick << ": a call a reading, where the slice holds 32 chunks";
  }
  state.Driver.RunState = RunStateValue::Cancel;
  // The queued answer says yes when the window asks whether to delete the unfinished target.
  window.delete_unfinished_answers.push_back(true);
  const std::int64_t before = state.Counters.BytesDone;
  EXPECT_EQ(Step(TransferMode::Continue), TransferResult::LineDone);
  EXPECT_LE(state.Counters.BytesDone - before, kSliceBytes + kChunk);
  // The cancel ends the line and moves the operation on to its finish stage. It records exactly
  // one unfinished target and deletes it.
  EXPECT_EQ(state.Driver.Stage, OperationStage::Finish);
  EXPECT_EQ(window.unfinished_targets.size(), 1u);
  EXPECT_FALSE(Exists("dst\\src\\large.bin"));
}

// Each row sets up one situation at the target and the source and gives the expected verdict, log
// category and target contents. Every row also checks that the file the link points to is
// untouched and that a "-" verdict counts one skipped file.
TEST(Transfer, OutcomesOfASingleCopy) {
  const struct {
    const char* name;
    bool target_exists, replace, target_read_only, source_missing, target_is_link;
    TransferResult result;
    std::string_view info;
    LogCategory category;
    std::string_view target_after;
  } cases[] = {
      {"plain copy", false, false, false, false, false, TransferResult::LineDone, "+", LogCategory::FilesDone,
       "new"},
      {"existing target kept", true, false, false, false, false, TransferResult::LineDone, "-",
       LogCategory::FilesExist, "old"},
      {"existing target replaced", true, true, false, false, false, TransferResult::LineDone, "+",
       LogCategory::FilesDone, "new"},
      {"read-only target", true, true, true, false, false, TransferResult::LineDone, "-",
       LogCategory::FilesNotCreated, "old"},
      {"missing source", false, false, false, true, false, TransferResult::LineDone, "-",
       LogCategory::FilesNotOpened, ""},
      {"link at the target, replaced itself", false, true, false, false, true, TransferResult::LineDone, "+",
       LogCategory::FilesDone, "new"},
      {"link at the target, not replacing", false, false, false, false, true, TransferResult::LineDone, "-",
       LogCategory::FilesExist, ""},
      {"existing target counts before a missing source", true, false, false, true, false,
       TransferResult::LineDone, "-", LogCategory::FilesExist, "old"},
  };
  for (const auto& c : cases) {
    // A fresh OneBlock per case keeps the files, counters and log of earlier rows out of the next
    // one.
    OneBlock fresh;
    fresh.temp.MakeFolder("dst\\src");
    if (c.target_exists) fresh.temp.WriteFile("dst\\src\\a.txt", "old");
    if (c.target_read_only) {
      std::filesystem::permissions(fresh.temp.OsChild("dst\\src\\a.txt"), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::remove);
    }
    fresh.temp.WriteFile("elsewhere.txt", "elsewhere");
    // The symlink at the target points at elsewhere.txt. When replacing, the link itself must be
    // replaced; when not replacing, the link counts as an existing target.
    if (c.target_is_link) {
      std::filesystem::create_symlink(fresh.temp.OsChild("elsewhere.txt"),
                                      fresh.temp.OsChild("dst\\src\\a.txt"));
    }
    fresh.window.options.ReplaceExisting = c.replace;
    if (c.source_missing) {
      // A line with a size of 3 but no file behind it stands for a source that has gone missing.
      fresh.AddLine("\\a.txt", 3);
    } else {
      fresh.AddFile("\\a.txt", "new");
    }
    EXPECT_EQ(fresh.Step(TransferMode::Start), c.result) << c.name;
    EXPECT_EQ(fresh.Info(), c.info) << c.name;
    EXPECT_TRUE(fresh.Logged(c.category)) << c.name;
    // An empty expectation skips the content check. The link row without replacing leaves a link
    // there, so its content is not checked.
    if (!c.target_after.empty()) {
      EXPECT_EQ(fresh.temp.ReadFile("dst\\src\\a.txt"), c.target_after) << c.name;
    }
    EXPECT_EQ(fresh.temp.ReadFile("elsewhere.txt"), "elsewhere") << c.name;
    EXPECT_EQ(fresh.state.Counters.FilesSkipped, c.info == "-" ? 1 : 0) << c.name;
    // Every outcome closes both handles before Step returns LineDone.
    EXPECT_FALSE(fresh.state.Transfer.SourceHandle.IsOpen() || fresh.state.Transfer.TargetHandle.IsOpen());
  }
}

TEST_F(TransferTest, EmptyFileIsCopiedAndMarkedInOneCall) {
  AddFile("\\empty", "");
  // A zero-length file needs no second call to finish.
  EXPECT_EQ(Step(TransferMode::Start), TransferResult::LineDone);
  EXPECT_EQ(Info(), "+");
  EXPECT_EQ(temp.ReadFile("dst\\src\\empty"), "");
}

TEST_F(TransferTest, MoveAndDeleteRemoveTheSourceOnlyWhenDone) {
  window.options.Mode = OperationMode::Move;
  AddFile("\\sub\\moved.txt", "moved");
  EXPECT_EQ(Step(TransferMode::Start), TransferResult::LineDone);
  EXPECT_EQ(temp.ReadFile("dst\\src\\sub\\moved.txt"), "moved");
  EXPECT_FALSE(Exists("src\\sub\\moved.txt"));
  // The subfolder did not exist at the target, so the move had to create it.
  EXPECT_TRUE(Logged(LogCategory::FoldersCreated));

  window.options.Mode = OperationMode::Delete;
  AddFile("\\gone.txt", "gone");
  // With 100 ms a reading, the slice is already over once the delete is done. Step therefore
  // reports both the finished line and the used-up slice.
  clock_step = 100;  // the slice is used up by the time the file is deleted
  EXPECT_EQ(Step(TransferMode::Start), TransferResult::LineDoneSliceUsedUp);
  EXPECT_EQ(Info(), "+");
  EXPECT_FALSE(Exists("src\\gone.txt"));
  EXPECT_FALSE(Exists("dst\\src\\gone.txt"));
}

// Within one file system a move renames: the target is the source's own file, done in one step however
// large, and nothing is left at the source or beside the target.
TEST_F(TransferTest, AMoveWithinOneFileSystemRenamesTheFile) {
  window.options.Mode = OperationMode::Move;
  temp.MakeFolder("dst\\src\\sub");
  temp.WriteFile("dst\\src\\sub\\replaced.bin", "the old copy");
  // With 30 ms a reading, a three-chunk copy would not fit in one slice, so LineDone in one call
  // shows a rename.
  clock_step = 30;  // a copy would take two slices
  for (const bool replace : {false, true}) {
    const std::string name = replace ? "replaced.bin" : "moved.bin";
    window.options.ReplaceExisting = replace;
    const std::string bytes = Pattern(3 * kChunk);
    AddFile("\\sub\\" + name, bytes);
    // The source's inode is recorded before the step so it can be compared with the target's.
    struct stat source {};
    ASSERT_EQ(stat(temp.OsChild("src\\sub\\" + name).c_str(), &source), 0);
    EXPECT_EQ(Step(TransferMode::Start), TransferResult::LineDone) << name;
    EXPECT_EQ(Info(), "+") << name;
    struct stat target {};
    ASSERT_EQ(stat(temp.OsChild("dst\\src\\sub\\" + name).c_str(), &target), 0);
    // The same inode shows the file was renamed, not rewritten.
    EXPECT_EQ(target.st_ino, source.st_ino) << name;
    EXPECT_EQ(temp.ReadFile("dst\\src\\sub\\" + name), bytes) << name;
    EXPECT_FALSE(Exists("src\\sub\\" + name)) << name;
  }
  EXPECT_EQ(state.Counters.FilesDone, 2);
  // Each file is 3 × kChunk, so two renames count 6 × kChunk bytes even though no data was copied.
  EXPECT_EQ(state.Counters.BytesDone, 6 * kChunk) << "counted with the files' bytes";
  // There is no folder-created section because the test made dst\src\sub beforehand.
  EXPECT_EQ(state.Log.Lines(), (LineList{"", "Обработаны файлы:"_cp, "   moved.bin", "   replaced.bin"}));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(temp.OsChild("dst\\src\\sub")))
    ++entries;
  // Only the two moved files remain, with no partial or temporary file beside them.
  EXPECT_EQ(entries, 2u);
}

// A folder the operation made is not looked into for each target: what the operation named there itself
// and what another program put there meanwhile still count, and the other program's file stays as it is.
TEST_F(TransferTest, TargetsInAFolderTheOperationMadeCountAsIfLookedFor) {
  for (const OperationMode mode : {OperationMode::Copy, OperationMode::Move}) {
    const std::string name = mode == OperationMode::Copy ? "copy" : "move";
    OneBlock fresh;
    fresh.window.options.Mode = mode;
    fresh.AddFile("\\new\\a.txt", "first");
    EXPECT_EQ(fresh.Step(TransferMode::Start), TransferResult::LineDone) << name;
    EXPECT_TRUE(fresh.Logged(LogCategory::FoldersCreated)) << name;
    // In a move the source is already gone after the first step. The line still gets "-" with
    // FilesExist, because an existing target is checked before the source.
    fresh.AddLine("\\new\\a.txt", 5);  // the same line again, as a hand-edited job file may hold it
    EXPECT_EQ(fresh.Step(TransferMode::Start), TransferResult::LineDone) << name;
    EXPECT_EQ(fresh.Info(), "-") << name;
    EXPECT_TRUE(fresh.Logged(LogCategory::FilesExist)) << name;
    EXPECT_EQ(fresh.temp.ReadFile("dst\\src\\new\\a.txt"), "first") << name;

    fresh.AddFile("\\new\\b.txt", "ours");
    // The file is written after the line is queued and before the step, as another program might
    // do.
    fresh.temp.WriteFile("dst\\src\\new\\b.txt", "theirs");
    EXPECT_EQ(fresh.Step(TransferMode::Start), TransferResult::LineDone) << name;
    EXPECT_EQ(fresh.Info(), "-") << name;
    EXPECT_EQ(fresh.temp.ReadFile("dst\\src\\new\\b.txt"), "theirs") << name;
    EXPECT_EQ(fresh.temp.ReadFile("src\\new\\b.txt"), "ours") << name;
  }
}

// The file is renamed unopened, so the look before the rename alone keeps a name that has become a
// folder since the scan from taking its whole tree along.
TEST_F(TransferTest, AMoveNeverRenamesWhatIsNoLongerAFile) {
  window.options.Mode = OperationMode::Move;
  // The line is queued as a file of 3 bytes, and only then is a folder with that name made at the
  // source.
  AddLine("\\became a folder", 3);
  temp.MakeFolder("src\\became a folder");
  temp.WriteFile("src\\became a folder\\inside.txt", "inside");
  EXPECT_EQ(Step(TransferMode::Start), TransferResult::LineDone);
  EXPECT_EQ(Info(), "-");
  // The folder is refused as a file that could not be opened, and it stays in place with its
  // contents.
  EXPECT_TRUE(Logged(LogCategory::FilesNotOpened));
  EXPECT_EQ(temp.ReadFile("src\\became a folder\\inside.txt"), "inside");
  EXPECT_FALSE(Exists("dst\\src\\became a folder"));
}

// Folder names too long to live inside the string object itself, so that a path kept past the life of
// its text reads freed memory.
TEST_F(TransferTest, DeepTargetFoldersWithLongNamesAreCreatedWhereTheyBelong) {
  const std::string relative = "\\Письма за две тысячи десятый год\\Отпуск на берегу моря\\снимок.jpg"_cp;
  AddFile(relative, "снимок"_cpv);
  EXPECT_EQ(Step(TransferMode::Start), TransferResult::LineDone);
  EXPECT_EQ(Info(), "+");
  EXPECT_EQ(temp.ReadFile("dst\\src" + relative), "снимок"_cp);
  EXPECT_TRUE(Logged(LogCategory::FoldersCreated));
}

// A move has made its copy, so the file is done though its source stays; a delete that could not delete
// has done nothing, and its "-" makes a re-run of the results try again.
TEST_F(TransferTest, SourceThatCannotBeDeletedIsLoggedAndDoneOnlyInAMove) {
  const struct {
    OperationMode mode;
    const char* name;
    std::string_view info;
    int files_done;
  } cases[] = {
      {OperationMode::Move, "\\kept-move.txt", "+", 1},
      {OperationMode::Delete, "\\kept-delete.txt", "-", 0},
  };
  for (const auto& c : cases) {
    window.options.Mode = c.mode;
    // The log, the error list and the counters are reset so each case is judged only by its own
    // step.
    ClearLog(state, window);
    state.ErrorList.clear();
    state.Counters = {};
    AddFile(c.name, "x");
    // Only the file's owner-write bit is removed; its folder stays writable.
    std::filesystem::permissions(temp.OsChild(std::string("src") + c.name), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_EQ(Step(TransferMode::Start), TransferResult::LineDone);
    EXPECT_EQ(Info(), c.info) << c.name;
    EXPECT_EQ(state.Counters.FilesDone, c.files_done) << c.name;
    EXPECT_EQ(Logged(LogCategory::FilesDone), c.files_done == 1) << c.name;
    // One error line is recorded, made of the category text, a space and the full source path.
    EXPECT_EQ(state.ErrorList, LineList{std::string(CategoryText(LogCategory::FilesNotDeleted)) + " " +
                                        temp.Child("src") + c.name});
    ASSERT_FALSE(state.Failures.empty());
    EXPECT_EQ(state.Failures.back().Reason, "Permission denied") << c.name << ": the reason is the file's own";
    EXPECT_TRUE(Exists(std::string("src") + c.name));
    ASSERT_FALSE(state.Failures.empty());
    // The reason is also compared with the system's own text for EACCES, converted to cp1251.
    EXPECT_EQ(state.Failures.back().Reason, Cp1251FromUtf8(std::strerror(EACCES))) << "the refusal's own reason";
  }
}

// Nothing reads past the end of a file that shrank since the scan; the reason says so, not whatever error
// an earlier call left behind.
TEST_F(TransferTest, AFileThatShrankSinceTheScanSaysSo) {
  AddFile("\\shrunk.txt", "half");
  // The line claims 8 bytes while the file holds 4, so the copy finds the file shorter than the
  // scan recorded.
  state.LineSizes.back() = 8;
  // With read errors not bridged, the short read fails the line instead of being filled in.
  state.ReadErrors.BridgeReadErrors = false;
  // A stale errno is planted so that a reason taken from it would show up as a mismatch.
  errno = ENOENT;
  EXPECT_EQ(Step(TransferMode::Start), TransferResult::LineDone);
  EXPECT_EQ(Info(), "-");
  ASSERT_FALSE(state.Failures.empty());
  EXPECT_EQ(state.Failures.back().Category, CategoryText(LogCategory::DamagedFiles));
  EXPECT_EQ(state.Failures.back().Reason, "файл стал короче, чем при сборе информации о нём"_cp);
  EXPECT_FALSE(Exists("dst\\src\\shrunk.txt"));
}

// A delete looks at each file just before deleting it, so a file made read-only since the scan, or since
// the files before it were deleted, is refused.
TEST_F(TransferTest, ADeleteDecidesByALookAtItsFileJustBefore) {
  window.options.Mode = OperationMode::Delete;
  for (const std::string_view name : {"\\a.txt", "\\b.txt", "\\c.txt"})
    AddFile(name, "x");
  // AddFile leaves CurrentLineIndex at the line it added last, so the first of the three is two
  // back.
  const LineIndex first = state.Driver.CurrentLineIndex - 2;
  state.Driver.CurrentLineIndex = first;
  // The lines are stepped out of order (a, then c, then b), so c's permission change comes after
  // a's delete.
  EXPECT_EQ(Step(TransferMode::Start), TransferResult::LineDone);
  EXPECT_FALSE(Exists("src\\a.txt"));

  std::filesystem::permissions(temp.OsChild("src\\c.txt"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  state.Driver.CurrentLineIndex = first + 2;
  EXPECT_EQ(Step(TransferMode::Start), TransferResult::LineDone);
  EXPECT_EQ(Info(), "-");
  EXPECT_TRUE(Exists("src\\c.txt"));

  state.Driver.CurrentLineIndex = first + 1;
  EXPECT_EQ(Step(TransferMode::Start), TransferResult::LineDone);
  EXPECT_EQ(Info(), "+");
  EXPECT_FALSE(Exists("src\\b.txt"));
}

TEST_F(TransferTest, AFailedFileIsSkippedOnlyInTheMainPass) {
  // The step is run as the priority pass, which only marks a failure and leaves it for the main
  // pass.
  state.Driver.CurrentPass = std::string(kVerdictPriority);
  AddLine("\\missing-1", 10, kVerdictPriority);
  EXPECT_EQ(Step(TransferMode::Start), TransferResult::LineDone);
  EXPECT_EQ(Info(), "-");
  EXPECT_EQ(state.Counters.FilesSkipped, 0) << "the main pass tries it again";

  state.Driver.CurrentPass.clear();
  AddLine("\\missing-2", 10);
  // The slow clock also ends the slice, which gives the combined result with the skipped file and
  // its 10 bytes counted.
  clock_step = 100;
  EXPECT_EQ(Step(TransferMode::Start), TransferResult::LineDoneSliceUsedUp);
  EXPECT_EQ(state.Counters.FilesSkipped, 1);
  EXPECT_EQ(state.Counters.BytesSkipped, 10);
}

TEST_F(TransferTest, CancelInTheMiddleOfAFileAsksAboutThePartialTarget) {
  for (const bool delete_target : {true, false}) {
    const std::string name = delete_target ? "\\deleted.bin" : "\\kept.bin";
    // The cancel is requested before the step starts. The 100 ms clock step ends the slice after
    // the first chunk, so at most kChunk bytes are written.
    state.Driver.RunState = RunStateValue::Cancel;
    state.Driver.Stage = OperationStage::Transfer;
    ClearLog(state, window);
    AddFile(name, Pattern(3 * kChunk));
    clock_step = 100;
    // One answer is queued per pass; true deletes the partial target, false keeps it.
    window.delete_unfinished_answers.push_back(delete_target);
    EXPECT_EQ(Step(TransferMode::Start), TransferResult::LineDone);
    EXPECT_EQ(state.Driver.RunState, RunStateValue::Stop);
    EXPECT_EQ(state.Driver.Stage, OperationStage::Finish);
    ASSERT_FALSE(window.unfinished_targets.empty());
    EXPECT_EQ(window.unfinished_targets.back(), temp.Child("dst\\src") + name);
    // The timer is left running, presumably so that the finish stage can run.
    EXPECT_TRUE(window.timer_running);
    EXPECT_EQ(Info(), "") << "a stopped file keeps its verdict";
    EXPECT_EQ(state.Counters.FilesDone, 0);
    EXPECT_EQ(Exists("dst\\src" + name), !delete_target);
    EXPECT_EQ(Logged(LogCategory::UnfinishedFileDeleted), delete_target);
    EXPECT_TRUE(Exists("src" + name)) << "a stopped file's source stays";
    // The source handle stays open until a CloseOnly step, made below.
    EXPECT_TRUE(state.Transfer.SourceHandle.IsOpen()) << "closed by the finish";
    EXPECT_FALSE(state.Transfer.TargetHandle.IsOpen()) << "the kept part is under its name already";
    EXPECT_EQ(Step(TransferMode::CloseOnly), TransferResult::LineDone);
    EXPECT_FALSE(state.Transfer.SourceHandle.IsOpen() || state.Transfer.TargetHandle.IsOpen());
    if (!delete_target) {
      // The kept target holds exactly the one chunk written before the cancel took effect.
      EXPECT_EQ(std::filesystem::file_size(temp.OsChild("dst\\src" + name)), std::size_t{kChunk});
    }
  }
}

TEST_F(TransferTest, LinesThatClimbOutOfTheirFoldersAreRefusedInEveryMode) {
  temp.WriteFile("outside.txt", "outside");
  temp.MakeFolder("src2");
  temp.WriteFile("src2\\outside.txt", "outside");
  temp.MakeFolder("dst\\src");
  // Each case gives a relative path, a source folder and a separator. Every one would reach a file
  // outside the source or destination folder if the path were taken as written.
  const struct {
    const char* name;
    std::string relative;
    std::string source_folder;
    std::string separator;  // a hostile numbering separator from the settings
  } cases[] = {
      {"'..' in the path", "\\..\\outside.txt", temp.Child("src"), "_"},
      {"'..' with forward slashes", "\\sub/../../outside.txt", temp.Child("src"), "_"},
      {"a path without its leading separator", "2\\outside.txt", temp.Child("src"), "_"},
      {"an empty source folder", temp.Child("outside.txt"), "", "_"},
      {"a separator that climbs", "\\a.txt", temp.Child("src"), "\\..\\..\\..\\"},
  };
  temp.WriteFile("src\\a.txt", "a");
  for (const OperationMode mode : {OperationMode::Copy, OperationMode::Move, OperationMode::Delete}) {
    for (const auto& c : cases) {
      // Only the climbing separator is refused at the target; the other cases are refused at the
      // source.
      const bool refused_by_target = c.separator != "_";
      // A delete builds no target, so the separator case would not apply to it.
      if (mode == OperationMode::Delete && refused_by_target) continue;  // deleting has no target
      window.options.Mode = mode;
      window.options.AddNumber = true;
      window.options.NumberSeparator = c.separator;
      state.Driver.CurrentSourceFolder = c.source_folder;
      ClearLog(state, window);
      AddLine(c.relative, 7);
      EXPECT_EQ(Step(TransferMode::Start), TransferResult::LineDone) << c.name;
      EXPECT_EQ(Info(), "-") << c.name;
      EXPECT_TRUE(Logged(LogCategory::FilesNotOpened)) << c.name;
    }
  }
  EXPECT_EQ(temp.ReadFile("outside.txt"), "outside");
  EXPECT_EQ(temp.ReadFile("src2\\outside.txt"), "outside");
  EXPECT_EQ(temp.ReadFile("src\\a.txt"), "a");
  // Nothing was created under the destination in any mode.
  EXPECT_TRUE(std::filesystem::is_empty(temp.OsChild("dst\\src")));
  // The four entries are outside.txt, src, src2 and dst, so no stray file or folder was made at
  // the top level.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.OsChild("")),
                          std::filesystem::directory_iterator()),
            4);
}

// The part below the folder is returned, and either separator may follow it. The folder itself, a
// sibling that only shares the prefix such as "src2", any whole ".." component and an empty folder
// all give nullopt. "a..b" and ".x" pass, since only whole ".." components count.
TEST(PathBelowFolder, AcceptsOnlyWhatLiesBelow) {
  const struct {
    std::string_view path, folder;
    std::optional<std::string> below;
  } cases[] = {
      {"/d/src\\a\\b.txt", "/d/src", "a\\b.txt"}, {"/d/src/a", "/d/src", "a"},
      {"/d/src2\\a", "/d/src", std::nullopt},     {"/d/src", "/d/src", std::nullopt},
      {"/d/src\\..\\x", "/d/src", std::nullopt},  {"/d/src\\a\\..", "/d/src", std::nullopt},
      {"/d/src\\a..b\\.x", "/d/src", "a..b\\.x"}, {"\\x", "", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PathBelowFolder(c.path, c.folder), c.below) << c.path;
}

// Sizes from 1 upward pass, zero and negatives fail, and so does 2^40, which is too large for a
// buffer.
TEST(ChunkSize, OnlyAUsableBufferPasses) {
  EXPECT_TRUE(IsUsableChunkSize(1));
  EXPECT_TRUE(IsUsableChunkSize(65536));
  EXPECT_FALSE(IsUsableChunkSize(0));
  EXPECT_FALSE(IsUsableChunkSize(-5));
  EXPECT_FALSE(IsUsableChunkSize(std::int64_t{1} << 40));
}

}  // namespace
}  // namespace copier
