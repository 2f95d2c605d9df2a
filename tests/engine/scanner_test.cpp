/*
 * Tests ScanSourceBlocks and ScanFolder on real temporary folders: the lines a scan inserts after
 * each block's source and destination header, the file and byte counters, the positions left in
 * TickContext, rescans that add only what is missing, and the throttled scan notice. Entry order
 * within a folder varies, so results are compared sorted, while IsDepthFirst checks their order on
 * its own. ScannerTest keeps one EngineState, ScriptedWindow and TickContext per test; StartJob
 * rewrites the job list before a scan, but the context carries over from scan to scan.
 */
#include "engine/scanner.h"

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "common/paths.h"
#include "job/job_list.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"
#include "platform/temporary_names.h"
#include "support/scripted_window.h"
#include "support/temp_folder.h"

namespace copier {
namespace {

using test::ScriptedWindow;
using test::TempFolder;

// Written into the header only; the checks here look at source-side lines.
constexpr std::string_view kDestination = "/nowhere";
// StartJob writes two header lines, so scanned lines begin at index 2.
constexpr LineIndex kHeaderLines = 2;

LineList Sorted(std::span<const std::string> lines) {
  LineList sorted(lines.begin(), lines.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

// The file system's order within a folder varies, so the lines of a tree are compared sorted, and their
// order is checked apart: each folder line follows its parent's lines depth first, and each file line
// belongs to the folder line last seen.
testing::AssertionResult IsDepthFirst(std::span<const std::string> lines) {
  // Works as a stack: pushed on each folder line, popped back to the new folder's parent.
  std::vector<std::string> open_folders;  // from the scanned folder down to the current one
  for (const std::string& line : lines) {
    if (IsFolderLine(line)) {
      const std::string path = GetAttribute(line, kFolderTag, kPathAttribute);
      // A sibling or shallower folder pops the deeper entries: after "\A" and "\A\x", the folder
      // "\B" leaves only the root "" open.
      while (!open_folders.empty() && open_folders.back() != FolderPart(path))
        open_folders.pop_back();
      // Only the root folder line, whose path is empty, may arrive with no open parent.
      if (open_folders.empty() && !path.empty()) {
        return testing::AssertionFailure() << Utf8FromCp1251(line) << " does not follow its parent";
      }
      open_folders.push_back(path);
    } else if (IsFileLine(line)) {
      const std::string path = GetAttribute(line, kFileTag, kPathAttribute);
      // A file must lie directly in the innermost open folder; "\A\x.txt" after folder line "\B"
      // fails.
      if (open_folders.empty() || FolderPart(path) != open_folders.back()) {
        return testing::AssertionFailure()
               << Utf8FromCp1251(line) << " is not under the folder line before it";
      }
    }
  }
  return testing::AssertionSuccess();
}

class ScannerTest : public testing::Test {
 protected:
  // A job list of one block, as the start of an operation writes it.
  void StartJob(std::string_view source) {
    state.JobList = {SourceLine(source), DestinationLine(kDestination)};
  }

  // The lines the scan added after the block's header.
  std::span<const std::string> ScannedLines() const {
    // The span views JobList itself, so it is taken again after every scan that may grow the list.
    return std::span<const std::string>(state.JobList).subspan(kHeaderLines);
  }

  // Scans the temporary folder as a block of its own and returns the added lines, sorted.
  LineList ScanTemp() {
    // Also replaces any job list left by earlier scans in the same test.
    StartJob(temp.Path());
    ScanSourceBlocks(state, window, context);
    EXPECT_TRUE(IsDepthFirst(ScannedLines()));
    return Sorted(ScannedLines());
  }

  TempFolder temp;
  EngineState state;
  ScriptedWindow window;
  TickContext context;
};

TEST_F(ScannerTest, SmallFolders) {
  // Each case scans a fresh folder, so no lines are carried between cases.
  const struct {
    const char* name;
    std::vector<std::string> files;  // 5 bytes each
    LineList lines;
    int files_total;
  } cases[] = {
      {"empty folder", {}, {"<Папка путь=\"\">"_cp}, 0},
      {"one file",
       {"a.txt"},
       {"<Папка путь=\"\">"_cp, "<Файл путь=\"\\a.txt\" размер=\"5 байт\" инфо=\"\">"_cp},
       1},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    for (const auto& file : c.files)
      folder.WriteFile(file, "12345");
    // A fresh state zeroes the counters for each case; the context is not reset.
    state = EngineState();
    StartJob(folder.Path());
    ScanSourceBlocks(state, window, context);
    EXPECT_EQ(Sorted(ScannedLines()), c.lines) << c.name;
    EXPECT_EQ(state.Counters.FilesTotal, c.files_total) << c.name;
    EXPECT_EQ(state.Counters.BytesTotal, 5 * c.files_total) << c.name;
    // After the last block the insertion point is the end of the job list.
    EXPECT_EQ(context.InsertAt, std::ssize(state.JobList)) << c.name;
  }
}

TEST_F(ScannerTest, MissingSourceFolderAddsNothing) {
  StartJob(temp.Child("missing"));
  const LineList before = state.JobList;
  ScanSourceBlocks(state, window, context);
  EXPECT_EQ(state.JobList, before);
  EXPECT_EQ(state.Counters.FilesTotal, 0);
  // The insertion point stays right after the header when nothing can be listed.
  EXPECT_EQ(context.InsertAt, kHeaderLines);
}

// Links, FIFOs, sockets and device nodes are files of the job, made anew at the target, so they count no
// bytes; a link to a folder is never entered. A file that a run is still writing, or that a killed one
// left, is nobody's, but a user's file whose name merely starts like one is a file like any other.
TEST_F(ScannerTest, TreeWithCyrillicHiddenAndSkippedEntries) {
  temp.MakeFolder("Фото\\2010"_cpv);
  temp.WriteFile("Фото\\2010\\снимок.jpg"_cpv, "1234");
  temp.WriteFile("Фото\\Опись.txt"_cpv, "12");
  temp.MakeFolder(".скрытая"_cpv);
  temp.WriteFile(".скрытая\\.файл"_cpv, "123");
  temp.WriteFile("только чтение.txt"_cpv, "1");
  // A read-only file is still listed with its size.
  std::filesystem::permissions(temp.OsChild("только чтение.txt"_cpv),
                               std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  // Listed as a file of 0 bytes; nothing beneath it appears, so the link is not followed.
  std::filesystem::create_symlink(temp.OsChild("Фото"_cpv), temp.OsChild("ссылка на папку"_cpv));
  std::filesystem::create_symlink(temp.OsChild("Фото\\Опись.txt"_cpv), temp.OsChild("ссылка.txt"_cpv));
  ASSERT_EQ(mkfifo(temp.OsChild("канал"_cpv).c_str(), 0600), 0);
  ASSERT_EQ(mknod(temp.OsChild("гнездо"_cpv).c_str(), S_IFSOCK | 0600, 0), 0);
  temp.WriteFile(".copier-unfinished-1-2", "the user's");
  // A name from TemporaryName, unlike the file above, is absent from the expected lines.
  temp.WriteFile(TemporaryName(), "unfinished");

  EXPECT_EQ(ScanTemp(), Sorted(std::vector<std::string>{
                            FolderLine(""),
                            FolderLine("\\.скрытая"_cpv),
                            FolderLine("\\Фото"_cpv),
                            FolderLine("\\Фото\\2010"_cpv),
                            FileLine("\\.copier-unfinished-1-2", "10 байт"_cpv, ""),
                            FileLine("\\.скрытая\\.файл"_cpv, "3 байта"_cpv, ""),
                            FileLine("\\Фото\\2010\\снимок.jpg"_cpv, "4 байта"_cpv, ""),
                            FileLine("\\Фото\\Опись.txt"_cpv, "2 байта"_cpv, ""),
                            FileLine("\\только чтение.txt"_cpv, "1 байт"_cpv, ""),
                            FileLine("\\ссылка на папку"_cpv, "0 байт"_cpv, ""),
                            FileLine("\\ссылка.txt"_cpv, "0 байт"_cpv, ""),
                            FileLine("\\канал"_cpv, "0 байт"_cpv, ""),
                            FileLine("\\гнездо"_cpv, "0 байт"_cpv, ""),
                        }));
  // Nine file lines; bytes 10 + 3 + 4 + 2 + 1 = 20, since links, the FIFO and the socket add
  // nothing.
  EXPECT_EQ(state.Counters.FilesTotal, 9);
  EXPECT_EQ(state.Counters.BytesTotal, 20);
  // Skipping the temporary file and the special entries writes nothing to the log.
  EXPECT_TRUE(state.Log.Lines().empty());
  // After returning from the subfolders the relative folder is back at the root.
  EXPECT_EQ(context.RelativeFolder, "");
}

TEST_F(ScannerTest, MaskSelectsFilesButEveryFolderIsEntered) {
  temp.WriteFile("a.txt", "1");
  temp.WriteFile("b.dat", "1");
  temp.MakeFolder("dir");
  temp.WriteFile("dir\\c.txt", "1");
  StartJob(temp.Path());
  // ScanFolder is called directly, so the source folder and the three positions after the header
  // are set by hand.
  state.Driver.CurrentSourceFolder = temp.Path();
  context.BlockFirstLine = context.BlockEnd = context.InsertAt = kHeaderLines;
  // The mask drops b.dat but not the folder dir, which is entered and yields c.txt.
  ScanFolder(state, window, context, temp.Path(), "*.txt");
  EXPECT_EQ(Sorted(ScannedLines()), Sorted(std::vector<std::string>{
                                        FolderLine(""),
                                        FolderLine("\\dir"),
                                        FileLine("\\a.txt", "1 байт"_cpv, ""),
                                        FileLine("\\dir\\c.txt", "1 байт"_cpv, ""),
                                    }));
  EXPECT_EQ(state.Counters.FilesTotal, 2);
}

// A megabyte here is 1048576 bytes, and both ends of the range are included.
TEST_F(ScannerTest, SizeRangeIncludesBothBounds) {
  const struct {
    double min_mb, max_mb;
    std::uintmax_t size;
    std::string size_text, info;
  } cases[] = {
      {0, 2000, 2097152000, "2097152000 байт"_cp, ""},
      {0, 2000, 2097152001, "2097152001 байт"_cp, "размер файла вне диапазона от 0 до 2000 Мбайт"_cp},
      {0, 2000, 3221225472, "3221225472 байта"_cp, "размер файла вне диапазона от 0 до 2000 Мбайт"_cp},
      {1, 2000, 1048576, "1048576 байт"_cp, ""},
      {1, 2000, 1048575, "1048575 байт"_cp, "размер файла вне диапазона от 1 до 2000 Мбайт"_cp},
      {0.5, 1.25, 1048576 * 2, "2097152 байта"_cp, "размер файла вне диапазона от 0,5 до 1,25 Мбайт"_cp},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    folder.WriteFile("big", "");
    // The file reaches the wanted size without any data being written.
    std::filesystem::resize_file(folder.OsChild("big"), c.size);
    state = EngineState();
    state.Driver.Values.MinSizeMB = c.min_mb;
    state.Driver.Values.MaxSizeMB = c.max_mb;
    StartJob(folder.Path());
    ScanSourceBlocks(state, window, context);
    EXPECT_EQ(Sorted(ScannedLines()), Sorted(std::vector<std::string>{
                                          FolderLine(""),
                                          FileLine("\\big", c.size_text, c.info),
                                      }))
        << c.size;
    // Out-of-range files still add their bytes to the total.
    EXPECT_EQ(state.Counters.BytesTotal, static_cast<std::int64_t>(c.size));
  }
}

TEST_F(ScannerTest, RelativePathKeepsNamesHoldingTheSourceFolderText) {
  temp.MakeFolder("data\\DATA");
  temp.WriteFile("data\\metadata.txt", "1");
  temp.WriteFile("data\\DATA\\data.bin", "1");
  // A relative source folder, resolved against the program folder.
  StartJob("data");
  state.ProgramFolder = temp.Path();
  // Opening the block folders after setting ProgramFolder makes "data" point into the temporary
  // folder.
  state.Driver.Folders = BlockFolders::Open(state.JobList, state.Questions, state.ProgramFolder);
  ScanSourceBlocks(state, window, context);
  // "metadata.txt" and "DATA" contain the source folder's text, yet stay whole in their relative
  // paths.
  EXPECT_EQ(Sorted(ScannedLines()), Sorted(std::vector<std::string>{
                                        FolderLine(""),
                                        FolderLine("\\DATA"),
                                        FileLine("\\metadata.txt", "1 байт"_cpv, ""),
                                        FileLine("\\DATA\\data.bin", "1 байт"_cpv, ""),
                                    }));
}

TEST_F(ScannerTest, FolderNameHoldingABackslashDoesNotShiftItsSiblings) {
  // Such a name cannot be reached through an engine path, but the folders after it must keep theirs.
  std::filesystem::create_directory(temp.OsChild("") / "back\\slash");
  temp.MakeFolder("z");
  temp.WriteFile("z\\f.txt", "1");
  const LineList lines = ScanTemp();
  EXPECT_EQ(context.RelativeFolder, "");
  EXPECT_NE(std::find(lines.begin(), lines.end(), FileLine("\\z\\f.txt", "1 байт"_cpv, "")), lines.end());
}

// Run in a child process that has dropped root, for whom a folder of mode 000 is really closed. Writes
// to `out` whether opening the folder failed, then the job list the scan produced.
[[noreturn]] void ScanWithoutPrivileges(int out, const std::filesystem::path& blocked, EngineState& state,
                                        ScriptedWindow& window, TickContext& context) {
  // The account the child switches to.
  constexpr uid_t kNobody = 65534;
  // Groups go first, then the group id, then the user id, because once the user id is dropped the
  // process may no longer change groups. A process without the rights to switch, such as one not
  // run as root, exits with 2, and the parent's status check fails.
  if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
      setresuid(kNobody, kNobody, kNobody) != 0) {
    // _exit leaves the child without running the test framework's exit handlers, which belong to
    // the parent.
    _exit(2);
  }
  // Probes whether the folder is really closed to this user before scanning.
  DIR* directory = opendir(blocked.c_str());
  std::string report = directory == nullptr ? "blocked\n" : "open\n";
  if (directory != nullptr) closedir(directory);
  ScanSourceBlocks(state, window, context);
  for (const std::string& line : state.JobList)
    report += line + "\n";
  // Loops because write may take only part of the report.
  for (std::size_t written = 0; written < report.size();) {
    const ssize_t count = write(out, report.data() + written, report.size() - written);
    if (count <= 0) _exit(3);
    written += static_cast<std::size_t>(count);
  }
  _exit(0);
}

// The scan runs in a forked child that drops to an unprivileged user and writes its result through
// a pipe; the parent parses it.
TEST_F(ScannerTest, FolderThatCannotBeListedIsSkippedWithEverythingBelow) {
  temp.WriteFile("top.txt", "1");
  temp.MakeFolder("blocked\\inner");
  temp.WriteFile("blocked\\inner\\x.txt", "1");
  temp.MakeFolder("open");
  temp.WriteFile("open\\y.txt", "1");
  // Mode 0755 lets the unprivileged child enter the temporary folder itself.
  std::filesystem::permissions(temp.OsChild(""), std::filesystem::perms(0755));
  // With no permissions, the child can neither list nor enter the blocked folder.
  std::filesystem::permissions(temp.OsChild("blocked"), std::filesystem::perms::none);
  StartJob(temp.Path());

  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child branch never returns, so the parent's code below runs only in the parent.
  if (child == 0) {
    close(pipe_ends[0]);
    ScanWithoutPrivileges(pipe_ends[1], temp.OsChild("blocked"), state, window, context);
  }
  // The parent closes its write end, so its read sees the end of input once the child exits.
  close(pipe_ends[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t count; (count = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<std::size_t>(count));
  close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Exit codes 2 and 3 from the child show up here as the status.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

  LineList lines;
  // Every report line ends in a newline, so splitting on it keeps them all.
  for (std::size_t start = 0, end; (end = report.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(report.substr(start, end - start));
  ASSERT_FALSE(lines.empty());
  // The first line is the child's probe result.
  ASSERT_EQ(lines.front(), "blocked") << "the folder stayed readable, so the test proves nothing";
  // Skips the probe line and the two headers.
  const auto scanned = std::span<const std::string>(lines).subspan(1 + kHeaderLines);
  EXPECT_TRUE(IsDepthFirst(scanned));
  // Neither the blocked folder nor anything below it is listed, and the scan goes on to the other
  // entries.
  EXPECT_EQ(Sorted(scanned), Sorted(std::vector<std::string>{
                                 FolderLine(""),
                                 FolderLine("\\open"),
                                 FileLine("\\top.txt", "1 байт"_cpv, ""),
                                 FileLine("\\open\\y.txt", "1 байт"_cpv, ""),
                             }));
}

// A folder listed twice would be created or removed twice at the finish, and the second removal of a
// folder that a move has emptied and removed fails.
TEST_F(ScannerTest, RescanAddsOnlyTheFoldersAndFilesNotYetListed) {
  temp.WriteFile("a.txt", "1");
  temp.MakeFolder("sub");
  temp.WriteFile("sub\\b.txt", "22");
  ScanTemp();
  // The job list after the first scan, to be kept unchanged by the rescan.
  const LineList first = state.JobList;

  // Rewritten to 7 bytes.
  temp.WriteFile("a.txt", "1234567");  // a listed file keeps its recorded size, but counts as it is now
  temp.WriteFile("sub\\c.txt", "333");
  temp.MakeFolder("sub\\new");
  // Counters are zeroed so the totals show only what the rescan counts.
  state.Counters = OperationCounters();
  ScanSourceBlocks(state, window, context);

  // Only the new folder and c.txt are added, and the lines of the first scan stay at the front.
  ASSERT_EQ(state.JobList.size(), first.size() + 2);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), state.JobList.begin()));
  EXPECT_EQ(Sorted(std::span(state.JobList).subspan(first.size())),
            Sorted(LineList{FolderLine("\\sub\\new"), FileLine("\\sub\\c.txt", "3 байта"_cpv, "")}));
  // The three files a, b and c are counted again, including a and b, which are already listed: 7 +
  // 2 + 3 bytes.
  EXPECT_EQ(state.Counters.FilesTotal, 3);
  EXPECT_EQ(state.Counters.BytesTotal, 7 + 2 + 3);
}

// A file line belongs to the folder line above it: one put after another folder's lines would be copied
// into that folder's place in the log and break the results file for every later reader.
TEST_F(ScannerTest, RescanPutsANewFileAmongItsOwnFoldersLines) {
  temp.MakeFolder("A");
  temp.MakeFolder("B");
  for (const char* file : {"A\\x.txt", "B\\y.txt", "top.txt"})
    temp.WriteFile(file, "1");
  StartJob(temp.Path());
  const LineList block = {FolderLine(""),    FileLine("\\top.txt", "1 байт"_cpv, ""),
                          FolderLine("\\A"), FileLine("\\A\\x.txt", "1 байт"_cpv, ""),
                          FolderLine("\\B"), FileLine("\\B\\y.txt", "1 байт"_cpv, "")};
  // The block as an earlier scan would have left it, with each folder's files under its folder
  // line.
  state.JobList.insert(state.JobList.end(), block.begin(), block.end());
  temp.WriteFile("A\\new.txt", "22");
  temp.WriteFile("B\\new.txt", "22");
  temp.WriteFile("new.txt", "22");
  temp.MakeFolder("C");
  temp.WriteFile("C\\c.txt", "22");
  ScanSourceBlocks(state, window, context);

  const auto added = [](std::string_view path) { return FileLine(path, "2 байта"_cpv, ""); };
  // Five new lines: three new files, folder C and C's file.
  EXPECT_EQ(ScannedLines().size(), block.size() + 5);
  EXPECT_TRUE(IsDepthFirst(ScannedLines()));
  const auto at = [&](const std::string& line) {
    return std::find(state.JobList.begin(), state.JobList.end(), line) - state.JobList.begin();
  };
  // The root's new file goes at the end of the root's files, just before folder A.
  EXPECT_EQ(at(added("\\new.txt")), at(FolderLine("\\A")) - 1);
  EXPECT_EQ(at(added("\\A\\new.txt")), at(FolderLine("\\B")) - 1);
  EXPECT_EQ(at(added("\\B\\new.txt")), at(FolderLine("\\C")) - 1)
      << "the last folder's files come before new folders";
  // Lines of a folder new to the list come last, after all existing lines.
  EXPECT_EQ(state.JobList.back(), added("\\C\\c.txt"));
  // The insertion point ends at the end of the job list.
  EXPECT_EQ(context.InsertAt, std::ssize(state.JobList));
}

TEST_F(ScannerTest, RescanFindsListedFilesInAnyOrder) {
  for (const char* name : {"a", "b", "c", "d", "e"})
    temp.WriteFile(name, "1");
  ScanTemp();
  // The file lines in the order the folder lists its entries.
  const LineList listed(state.JobList.begin() + kHeaderLines + 1, state.JobList.end());
  ASSERT_EQ(listed.size(), 5u);

  const struct {
    const char* name;
    bool reversed;
    // The search start moves past a listed file found right at it. In listing order each file sits
    // at the start, so it walks to 2 + 5 = 7. Reversed, the first file scanned sits last, and only
    // the last file scanned sits at index 2, leaving the start at 3.
    LineIndex first_line_after;  // same order: the search start walks the whole block
  } cases[] = {{"same order", false, kHeaderLines + 5}, {"reversed", true, kHeaderLines + 1}};
  for (const auto& c : cases) {
    StartJob(temp.Path());
    if (c.reversed) {
      state.JobList.insert(state.JobList.end(), listed.rbegin(), listed.rend());
    } else {
      state.JobList.insert(state.JobList.end(), listed.begin(), listed.end());
    }
    state.Counters = OperationCounters();
    ScanSourceBlocks(state, window, context);
    EXPECT_EQ(state.JobList.size(), kHeaderLines + 5u + 1u) << c.name << ": only a folder line is new";
    // The root folder line was not listed, so it is the one line added, at the end.
    EXPECT_EQ(state.JobList.back(), FolderLine("")) << c.name;
    EXPECT_EQ(context.BlockFirstLine, c.first_line_after) << c.name;
    // Every file is counted although none is added.
    EXPECT_EQ(state.Counters.FilesTotal, 5) << c.name;
  }
}

TEST_F(ScannerTest, ListedFileIsSearchedFromBlockFirstLineWithTheTagFoundInAnyCase) {
  temp.WriteFile("a.txt", "1");
  const std::string a_line = FileLine("\\a.txt", "1 байт"_cpv, "");
  // Each case sets the search start; a_line counts as listed only if it is found at or after it.
  const struct {
    const char* name;
    LineList block;  // after the header
    LineIndex first_line, first_line_after;
    bool listed;
  } cases[] = {
      {"at the start", {a_line}, 2, 3, true},
      {"further down", {FileLine("\\x.txt", "1 байт"_cpv, ""), a_line}, 2, 2, true},
      {"twice", {a_line, a_line}, 2, 3, true},
      {"tag in capitals", {"<ФАЙЛ путь=\"\\a.txt\">"_cp}, 2, 3, true},
      {"path in capitals", {FileLine("\\A.TXT", "1 байт"_cpv, "")}, 2, 2, false},
      {"before the search start", {a_line, FileLine("\\x.txt", "1 байт"_cpv, "")}, 3, 3, false},
      {"a folder line", {FolderLine("\\a.txt")}, 2, 2, false},
  };
  for (const auto& c : cases) {
    StartJob(temp.Path());
    state.JobList.insert(state.JobList.end(), c.block.begin(), c.block.end());
    state.Driver.CurrentSourceFolder = temp.Path();
    // "further down": a_line is found at 3, not at the start, so the start stays 2. "twice": the
    // copy at 2 moves the start to 3.
    context.BlockFirstLine = c.first_line;
    context.BlockEnd = context.InsertAt = std::ssize(state.JobList);
    context.RelativeFolder.clear();
    // Every name matches "*".
    ScanFolder(state, window, context, temp.Path(), "*");
    LineList added(state.JobList.begin() + kHeaderLines + std::ssize(c.block), state.JobList.end());
    // The root folder line is always new here, because no case lists it.
    LineList expected{FolderLine("")};
    // Cases where the listed line is not recognised get a second line for a.txt.
    if (!c.listed) expected.push_back(a_line);
    EXPECT_EQ(added, expected) << c.name;
    EXPECT_EQ(context.BlockFirstLine, c.first_line_after) << c.name;
  }
}

TEST_F(ScannerTest, NamesThatTheCodePageCannotSpellEachKeepTheirOwnLine) {
  // An older version listed both as "\x98.txt", and the one line listed before served only one of them.
  for (const char* name : {"日.txt", "月.txt"})
    std::ofstream(temp.OsChild("") / name).flush();
  // Names the code page cannot spell are written as numeric character references; this one is
  // already listed.
  const std::string listed = FileLine("\\&#x65E5;.txt", "0 байт"_cpv, "");
  StartJob(temp.Path());
  state.JobList.push_back(listed);
  ScanSourceBlocks(state, window, context);
  // The listed line is kept, and only the other name gets a line, after the new folder line.
  EXPECT_EQ(LineList(state.JobList.begin() + kHeaderLines, state.JobList.end()),
            (LineList{listed, FolderLine(""), FileLine("\\&#x6708;.txt", "0 байт"_cpv, "")}));
  // The listed line was found at the start, so the start moves past it.
  EXPECT_EQ(context.BlockFirstLine, kHeaderLines + 1);
  // Both files count, the listed one too.
  EXPECT_EQ(state.Counters.FilesTotal, 2);
}

TEST_F(ScannerTest, FirstBlockInsertsBeforeTheNextBlock) {
  TempFolder other;
  temp.WriteFile("a.txt", "1");
  temp.MakeFolder("sub");
  temp.WriteFile("sub\\b.txt", "1");
  other.WriteFile("z.txt", "1");
  // Two blocks, with nothing yet listed under either.
  state.JobList = {SourceLine(temp.Path()), DestinationLine(kDestination), SourceLine(other.Path()),
                   DestinationLine(kDestination)};
  const LineList second_header(state.JobList.begin() + 2, state.JobList.end());

  state.Driver.CurrentSourceFolder = temp.Path();
  // The first block's lines go in at index 2, before the second block's header.
  context.BlockFirstLine = context.BlockEnd = context.InsertAt = 2;
  ScanFolder(state, window, context, temp.Path(), "*");
  // Four lines were inserted, so the insertion point moves from 2 to 6, in front of the second
  // header.
  EXPECT_EQ(context.InsertAt, 2 + 4);
  EXPECT_EQ(LineList(state.JobList.begin() + 6, state.JobList.end()), second_header);
  const auto first_block = std::span<const std::string>(state.JobList).subspan(2, 4);
  EXPECT_TRUE(IsDepthFirst(first_block));
  EXPECT_EQ(Sorted(first_block), Sorted(std::vector<std::string>{
                                     FolderLine(""),
                                     FolderLine("\\sub"),
                                     FileLine("\\a.txt", "1 байт"_cpv, ""),
                                     FileLine("\\sub\\b.txt", "1 байт"_cpv, ""),
                                 }));

  // The whole list scanned again: each block gains only what it lacks, the first nothing, the second its
  // folder line and its file.
  LineList expected(state.JobList.begin(), state.JobList.begin() + 6);
  for (const std::string& line : {SourceLine(other.Path()), DestinationLine(kDestination), FolderLine(""),
                                  FileLine("\\z.txt", "1 байт"_cpv, "")}) {
    expected.push_back(line);
  }
  // The whole list is scanned again: the first block gains nothing, the second its folder line and
  // its file.
  ScanSourceBlocks(state, window, context);
  EXPECT_EQ(state.JobList, expected);
}

TEST_F(ScannerTest, NoticeIsRefreshedAtTheFirstFileAndThenOncePerInterval) {
  temp.WriteFile("a.txt", std::string(1500, 'x'));
  temp.MakeFolder("sub");
  temp.WriteFile("sub\\b.txt", "1");
  temp.WriteFile("sub\\c.txt", "1");
  // The interval is given as text; with 100000, no second refresh can fall within this scan.
  window.options.UpdateInterval = "100000";
  const auto texts = [&] { return window.notices.at(0).texts; };

  // The notice opens with one text before the scan; every refresh adds one more.
  context.ScanNotice = window.OpenScanNotice("Сбор информации о файлах ..."_cp);
  ScanTemp();
  ASSERT_EQ(texts().size(), 2u) << "the opening text and one refresh at the first file";
  // 1500 bytes is 1500 / 1024 = 1.4648 Kbytes, shown as "1,465" with three decimals; the current
  // folder ends in a backslash.
  EXPECT_EQ(texts()[1],
            "Количество найденных файлов: 1\rОбщий размер файлов: 1,465 Кбайт\rТекущая папка: "_cp +
                temp.Path() + "\\");
  // TickStart records the clock at the refresh.
  const double refreshed = context.TickStart;
  EXPECT_GT(refreshed, 0);

  // Within the interval of the last refresh nothing is shown; once it has passed, the next file shows.
  state.Counters = OperationCounters();
  // The rescan lists no new files, and still nothing is shown within the interval.
  ScanSourceBlocks(state, window, context);
  EXPECT_EQ(texts().size(), 2u);
  EXPECT_EQ(context.TickStart, refreshed);

  window.options.UpdateInterval = "60000";
  // Puts the last refresh 61000 before now, past the 60000 interval.
  context.TickStart = state.Clock() - 61000;
  state.Counters = OperationCounters();
  StartJob(temp.Child("sub"));
  ScanSourceBlocks(state, window, context);
  // The first file of "sub" shows, counted as 1 file of 1 byte, "1,000" bytes.
  ASSERT_EQ(texts().size(), 3u);
  EXPECT_EQ(texts()[2],
            "Количество найденных файлов: 1\rОбщий размер файлов: 1,000 байт\rТекущая папка: "_cp +
                temp.Child("sub") + "\\");
}

// An interval shorter than a screen frame refreshes the notice once a frame: no more often can it be seen.
TEST_F(ScannerTest, ANoticeIsRefreshedAtMostOncePerScreenFrame) {
  temp.WriteFile("a.txt", "1");
  // An interval of 1, shorter than any frame.
  window.options.UpdateInterval = "1";
  context.ScanNotice = window.OpenScanNotice("Сбор информации о файлах ..."_cp);
  const auto refreshes = [&] { return window.notices.at(0).texts.size() - 1; };
  // A refresh 5 or 12 after the last shows nothing, and one 40 after shows once, so the frame here
  // is longer than 12 and no longer than 40.
  const struct {
    double since_last_refresh;
    std::size_t refreshes;
  } cases[] = {{5, 0}, {12, 0}, {40, 1}};
  // A clock that stands still, so that a slow scan on a loaded machine cannot reach the next frame.
  state.Clock = [] { return 1000.0; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.since_last_refresh);
    // Each case starts again from the opening text alone.
    window.notices.at(0).texts.resize(1);
    state.Counters = OperationCounters();
    // Puts the last refresh since_last_refresh before the frozen clock.
    context.TickStart = state.Clock() - c.since_last_refresh;
    ScanTemp();
    EXPECT_EQ(refreshes(), c.refreshes);
  }
}

}  // namespace
}  // namespace copier
