/*
 * Tests how LogEvent groups entries in the operation log, mirrors them into the window's log panel
 * and records failures in ErrorList. Every group opens with a blank line and a category header,
 * and an entry equal to the last one under the same header is not repeated. During the transfer
 * stage the entry is taken from the current source and target paths; during the finish stage it is
 * the name passed in. DamagedFileText, CategoriesWithErrors and ErrorsOfCategory are tested too,
 * and a random walk compares the log with a literal backward-scan model of the grouping rule.
 */
#include "engine/operation_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "common/paths.h"
#include "common/strings.h"
#include "engine/engine_state.h"
#include "engine/log_event.h"
#include "job/tag_line.h"
#include "support/scripted_window.h"

namespace copier {
namespace {

// Appended in SetUp as the first log line; Grown drops it.
const std::string kStartLine = "Сбор информации о файлах ..."_cp;

// A job list of one block: two files in the source folder itself, two in its sub-folder "\sub".
class LogEventTest : public ::testing::Test {
 protected:
  // Job line "\a.txt", the only file in the source folder itself.
  static constexpr LineIndex kTopFile = 3;
  // Job line "\sub\b.txt".
  static constexpr LineIndex kSubFile = 5;
  // Job line "\sub\a.txt", which has the same file name as kTopFile but lies in another folder.
  static constexpr LineIndex kSubFileSameName = 6;

  void SetUp() override {
    state.JobList = {
        SourceLine("C:\\src"),
        DestinationLine("D:\\dst"),
        FolderLine(""),
        FileLine("\\a.txt", "10 байт"_cp, ""),
        FolderLine("\\sub"),
        FileLine("\\sub\\b.txt", "10 байт"_cp, ""),
        FileLine("\\sub\\a.txt", "10 байт"_cp, ""),
    };
    // One size per job line, so every index used below has a size.
    state.LineSizes.assign(state.JobList.size(), 10);
    // The transfer stage makes LogEvent take entries from the current paths rather than from its
    // name argument.
    state.Driver.Stage = OperationStage::Transfer;
    // Clears both the log and the panel, so each test starts from the start line alone.
    ClearLog(state, window);
    AppendToLog(state, window, kStartLine);
  }

  // Points the transfer at a file line of the job list, as the transfer step does.
  void AtFile(LineIndex index) {
    state.Driver.CurrentLineIndex = index;
    const std::string relative =
        GetAttribute(state.JobList[static_cast<std::size_t>(index)], kFileTag, kPathAttribute);
    state.Transfer.CurrentSourcePath = "C:\\src" + relative;
    // The target joins the destination with the source folder's own name, "src", and then the
    // relative path.
    state.Transfer.CurrentTargetPath = "D:\\dst\\src" + relative;
  }

  // The empty name shows that in the transfer stage the entry comes from the state, not from the
  // argument.
  void Log(LogCategory category) { LogEvent(state, window, category, ""); }

  // The log as it grew since the start line, checked against the panel that mirrors it.
  LineList Grown() const {
    // Every call of Grown also checks that the panel holds exactly the log's lines.
    EXPECT_EQ(window.log_panel, state.Log.Lines());
    return LineList(state.Log.Lines().begin() + 1, state.Log.Lines().end());
  }

  EngineState state;
  test::ScriptedWindow window;
};

// The FoldersCreated entry between the two FilesDone entries forces a second "Обработаны файлы:"
// header. Files show only their name, folders their path relative to the source.
TEST_F(LogEventTest, AnotherCategoryInBetweenStartsANewGroup) {
  AtFile(kTopFile);
  Log(LogCategory::FilesDone);
  AtFile(kSubFile);
  Log(LogCategory::FoldersCreated);
  Log(LogCategory::FilesDone);
  EXPECT_EQ(Grown(), (LineList{"", "Обработаны файлы:"_cp, "   a.txt", "", "Создание папок:"_cp, "   \\sub",
                               "", "Обработаны файлы:"_cp, "   b.txt"}));
  // Neither category counts as a failure, so nothing reaches ErrorList.
  EXPECT_TRUE(state.ErrorList.empty());
}

// "\sub\a.txt" right after "\a.txt" shows the same text "a.txt", so it is dropped; b.txt differs
// and is shown.
TEST_F(LogEventTest, SameNameInARowIsShownOnce) {
  AtFile(kTopFile);
  Log(LogCategory::FilesDone);
  AtFile(kSubFileSameName);
  Log(LogCategory::FilesDone);
  AtFile(kSubFile);
  Log(LogCategory::FilesDone);
  EXPECT_EQ(Grown(), (LineList{"", "Обработаны файлы:"_cp, "   a.txt", "   b.txt"}));
}

// The log drops the repeated "a.txt", but ErrorList keeps both failures, each as the category
// text, a space and the full source path.
TEST_F(LogEventTest, EveryFailureReachesTheErrorListWithItsFullPath) {
  AtFile(kTopFile);
  Log(LogCategory::FilesNotOpened);
  AtFile(kSubFileSameName);
  Log(LogCategory::FilesNotOpened);
  EXPECT_EQ(Grown(), (LineList{"", "Невозможно открыть файлы:"_cp, "   a.txt"}));
  EXPECT_EQ(state.ErrorList, (LineList{"Невозможно открыть файлы: C:\\src\\a.txt"_cp,
                                       "Невозможно открыть файлы: C:\\src\\sub\\a.txt"_cp}));
}

TEST_F(LogEventTest, FolderDuringTransferShowsRelativePathAndKeepsTargetFolderAsError) {
  AtFile(kSubFile);
  // Shows "\sub", and the error names the full target folder D:\dst\src\sub.
  Log(LogCategory::FoldersNotCreated);
  // The top folder's line has an empty path, so its full target path stands in.
  AtFile(kTopFile);
  Log(LogCategory::FoldersNotCreated);
  // Above line 0 there is no folder line at all.
  state.Driver.CurrentLineIndex = 0;
  // This entry equals the one above it, so the log does not repeat it, while ErrorList gets a
  // third line all the same.
  Log(LogCategory::FoldersNotCreated);
  EXPECT_EQ(Grown(), (LineList{"", "Не созданы папки:"_cp, "   \\sub", "   D:\\dst\\src"}));
  EXPECT_EQ(state.ErrorList,
            (LineList{"Не созданы папки: D:\\dst\\src\\sub"_cp, "Не созданы папки: D:\\dst\\src"_cp,
                      "Не созданы папки: D:\\dst\\src"_cp}));
}

// A folder that was not removed is named by its source path, not its target.
TEST_F(LogEventTest, FolderRemovalDuringTransferNamesTheSourceFolder) {
  AtFile(kSubFile);
  Log(LogCategory::FoldersNotRemoved);
  EXPECT_EQ(state.ErrorList, LineList{"Не удалены папки: C:\\src\\sub"_cp});
}

// In the finish stage the name argument is used as given for both the log entry and the error,
// whatever line is current.
TEST_F(LogEventTest, FinishNamesFoldersByTheFolderItWasGiven) {
  AtFile(kSubFile);
  state.Driver.Stage = OperationStage::Finish;
  LogEvent(state, window, LogCategory::EmptyFoldersCreated, "D:\\dst\\src\\empty");
  LogEvent(state, window, LogCategory::FoldersNotRemoved, "C:\\src\\sub");
  EXPECT_EQ(Grown(), (LineList{"", "Создание пустых папок:"_cp, "   D:\\dst\\src\\empty", "",
                               "Не удалены папки:"_cp, "   C:\\src\\sub"}));
  EXPECT_EQ(state.ErrorList, LineList{"Не удалены папки: C:\\src\\sub"_cp});
}

// The text starts with "\r\n", so it adds a blank line and the message. The next FilesDone then
// sees no header of its own and opens a new group, showing a.txt again.
TEST_F(LogEventTest, ClosingMessageEndsTheGroup) {
  AtFile(kTopFile);
  Log(LogCategory::FilesDone);
  AppendToLog(state, window, "\r\nОперация завершена успешно!"_cp);
  Log(LogCategory::FilesDone);
  EXPECT_EQ(Grown(), (LineList{"", "Обработаны файлы:"_cp, "   a.txt", "", "Операция завершена успешно!"_cp,
                               "", "Обработаны файлы:"_cp, "   a.txt"}));
}

// Even as the very first content of an empty log, a group begins with a blank line.
TEST_F(LogEventTest, EmptyLogGetsAGroupAndClearingEmptiesBothSides) {
  ClearLog(state, window);
  AtFile(kTopFile);
  Log(LogCategory::PriorityFilesDone);
  EXPECT_EQ(state.Log.Lines(),
            (LineList{"", "По запросу пользователя в первую очередь обработаны файлы:"_cp, "   a.txt"}));
  EXPECT_EQ(window.log_panel, state.Log.Lines());
  ClearLog(state, window);
  EXPECT_TRUE(state.Log.Lines().empty());
  EXPECT_TRUE(window.log_panel.empty());
}

// Read and size come from FileBytesDone and the current line's entry in LineSizes. Sizes of 1 KiB
// or more add a unit with three decimals and the exact bytes in parentheses: 1572864 is 1,500
// Мбайт. The "%s" name checks that the path is not taken as a format.
TEST_F(LogEventTest, DamagedFileTextJoinsNumbersAsText) {
  const struct {
    std::string path;
    std::int64_t read, size;
    std::string text;
  } cases[] = {
      {"C:\\src\\фото.jpg"_cp, 1572864, 3145728,
       "фото.jpg: обработано 1,500 Мбайт (1572864 байт) из 3,000 Мбайт (3145728 байт)"_cp},
      {"C:\\src\\a.txt", 500, 800, "a.txt: обработано 500 байт из 800 байт"_cp},
      {"C:\\src\\100%s.txt", 0, 2048, "100%s.txt: обработано 0 байт из 2,000 Кбайт (2048 байт)"_cp},
  };
  for (const auto& c : cases) {
    state.Driver.CurrentLineIndex = kTopFile;
    state.LineSizes[kTopFile] = c.size;
    state.Transfer.CurrentSourcePath = c.path;
    state.Counters.FileBytesDone = c.read;
    EXPECT_EQ(DamagedFileText(state), c.text);
  }
  // Logged with the state left by the last case, so the entry is the "100%s.txt" text.
  Log(LogCategory::DamagedFiles);
  EXPECT_EQ(Grown().back(), "   " + cases[2].text);
  EXPECT_EQ(state.ErrorList, LineList{"Не обработаны файлы из-за их повреждений: "_cp + cases[2].text});
}

// Categories come back once each, in a fixed order that differs from the order of the errors. Each
// error loses its category text and the space after it.
TEST(ErrorListQueries, CategoriesComeInSelectorOrderAndErrorsLoseTheirPrefix) {
  EXPECT_TRUE(CategoriesWithErrors({}).empty());
  const LineList damaged_only = {
      "Не обработаны файлы из-за их повреждений: a.txt: обработано 0 байт из 5 байт"_cp};
  EXPECT_EQ(CategoriesWithErrors(damaged_only),
            std::vector<std::string_view>{"Не обработаны файлы из-за их повреждений:"_cpv});

  const LineList errors = {
      "Не удалены файлы: C:\\a.txt"_cp,
      "Невозможно открыть файлы: C:\\a\\b.txt"_cp,
      "Не созданы папки: D:\\x"_cp,
      "Невозможно открыть файлы: C:\\c.txt"_cp,
  };
  EXPECT_EQ(CategoriesWithErrors(errors),
            (std::vector<std::string_view>{"Не созданы папки:"_cpv, "Невозможно открыть файлы:"_cpv,
                                           "Не удалены файлы:"_cpv}));
  EXPECT_EQ(ErrorsOfCategory(errors, "Невозможно открыть файлы:"_cpv),
            (LineList{"C:\\a\\b.txt", "C:\\c.txt"}));
  // An empty category text matches no error.
  EXPECT_TRUE(ErrorsOfCategory(errors, "").empty());
  EXPECT_TRUE(ErrorsOfCategory(errors, "Такие файлы уже существуют:"_cpv).empty());
}

// The grouping rule read literally: scan back from the second-to-last line to the nearest blank line,
// take the line below it as the header when it holds a category text, and compare with the last entry
// line below the header.
void AppendLines(LineList& log, std::string_view text) {
  // Splits at CRLF as AppendToLog does, so an entry such as "x\r\ny" becomes two lines in the
  // model as well.
  for (const std::string_view line : SplitAtCrLf(text))
    log.emplace_back(line);
}

// A substring test over every category up to DamagedFiles, so a foreign line such as "x Не удалены
// файлы: y" also counts as a header.
bool HoldsCategoryText(const std::string& line) {
  for (int category = 0; category <= static_cast<int>(LogCategory::DamagedFiles); ++category) {
    if (line.find(CategoryText(static_cast<LogCategory>(category))) != std::string::npos) return true;
  }
  return false;
}

// With fewer than two lines the loop does not run and there is no header. The scan stops at the
// first blank line it meets, even when the line below it holds no category text.
void LogByBackwardScan(LineList& log, std::string_view category_text, std::string_view entry) {
  std::optional<std::size_t> header;
  for (std::ptrdiff_t i = std::ssize(log) - 2; i >= 0; --i) {
    const auto blank = static_cast<std::size_t>(i);
    if (!log[blank].empty()) continue;
    if (HoldsCategoryText(log[blank + 1])) header = blank + 1;
    break;
  }
  // The header has to contain this category's text, not merely some category's.
  bool is_new = !header || log[*header].find(category_text) == std::string::npos;
  if (is_new) {
    log.emplace_back("");
    log.emplace_back(category_text);
  } else {
    // A header with no entry line below it, which foreign lines can cause, also makes the entry
    // new.
    is_new = true;  // unless an entry line below the header holds the same text
    for (std::size_t i = log.size() - 1; i > *header; --i) {
      if (log[i].starts_with("   ")) {
        is_new = log[i].substr(3) != entry;
        break;
      }
    }
  }
  // The entry is split at CRLF, so only its first piece carries the three-space indent.
  if (is_new) AppendLines(log, "   " + std::string(entry));
}

TEST(LogEventGrouping, MatchesBackwardScanOverRandomEventsAndForeignLines) {
  // Names that are empty, that equal a header, that hold a CRLF or that start with the entry
  // indent test the model's edge cases.
  const std::vector<std::string> names = {"a.txt", "b.txt", "", "Обработаны файлы:"_cp, "x\r\ny", "   c"};
  // Lines that are blank, that embed or imitate category text, or that look like entries, each
  // added through AppendToLog.
  const std::vector<std::string> foreign = {
      "",
      "\r\n",
      "\r\nОперация завершена успешно!"_cp,
      "\r\nОперация отменена пользователем!"_cp,
      kStartLine,
      "x Не удалены файлы: y"_cp,
      "Обработаны файлы:"_cp,
      "\r\nОбработаны файлы:"_cp,
      "\r\nСоздание папок: и ещё"_cp,
      "   a.txt",
      "   ",
  };
  // Category numbers to draw from; the repeated ones are drawn more often.
  const std::vector<int> categories = {9, 9, 9, 8, 6, 6, 0, 2, 12, 3, 11};
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    const auto pick = [&random](std::size_t count) {
      return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    EngineState state;
    test::ScriptedWindow window;
    state.JobList = {SourceLine("C:\\src"), DestinationLine("D:\\dst"), FolderLine(""),
                     FileLine("\\f", "800 байт"_cp, "")};
    state.LineSizes = {0, 0, 0, 800};
    state.Driver.CurrentLineIndex = 3;
    LineList reference;
    // Per step: 1 in 20 clears the log, 5 in 20 add a foreign line, and the other 14 log an event.
    for (int step = 0; step < 400; ++step) {
      const std::size_t action = pick(20);
      if (action == 0) {
        ClearLog(state, window);
        reference.clear();
      } else if (action <= 5) {
        const std::string& text = foreign[pick(foreign.size())];
        AppendToLog(state, window, text);
        AppendLines(reference, text);
      } else {
        const auto category = static_cast<LogCategory>(categories[pick(categories.size())]);
        const std::string& name = names[pick(names.size())];
        // Folder events come from the finish here, so that the folder is the name itself.
        state.Driver.Stage =
            category <= LogCategory::FoldersNotRemoved ? OperationStage::Finish : OperationStage::Transfer;
        // A random sub-folder, 0 to 2, gives the same file name from different folders.
        state.Transfer.CurrentSourcePath = "C:\\src\\" + std::to_string(pick(3)) + "\\" + name;
        // 0 or 500 bytes read changes the damaged-file text between events.
        state.Counters.FileBytesDone = static_cast<std::int64_t>(pick(2)) * 500;
        LogEvent(state, window, category, name);
        const std::string entry = category == LogCategory::DamagedFiles ? DamagedFileText(state)
                                  : state.Driver.Stage == OperationStage::Finish
                                      ? name
                                      : FileNamePart(state.Transfer.CurrentSourcePath);
        LogByBackwardScan(reference, CategoryText(category), entry);
      }
      // ASSERT ends this seed at the first mismatch, reporting the seed and step that reproduce
      // it.
      ASSERT_EQ(state.Log.Lines(), reference) << "seed " << seed << ", step " << step;
    }
    EXPECT_EQ(window.log_panel, reference) << "seed " << seed;
  }
}

}  // namespace
}  // namespace copier
