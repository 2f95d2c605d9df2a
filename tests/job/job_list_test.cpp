#include "job/job_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "job/merge_reference.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/system.h"
#include "support/hand_edited_job_file.h"
#include "support/temp_folder.h"

namespace copier {
namespace {

using test::MergeIntoJobFileReference;
using test::TempFolder;

std::string FileOf(std::string_view path, std::string_view info = "") {
  return FileLine(path, "1 байт"_cpv, info);
}

const std::string kQuestion = "<Вопрос формулировка=\"Диск\" ответ=\"E:\">"_cp;

TEST(JobList, ALineIsOfTheKindOfItsFirstTagAndTagsAreCaseSensitive) {
  const struct {
    std::string line;
    bool source, destination, folder, file, question;
  } cases[] = {
      {SourceLine("C:\\a"), true, false, false, false, false},
      {DestinationLine("D:\\b"), false, true, false, false, false},
      {FolderLine(""), false, false, true, false, false},
      {FileOf("\\a.txt"), false, false, false, true, false},
      {kQuestion, false, false, false, false, true},
      // A tag inside a value, as a placeholder named like a tag, never makes the line of a second kind.
      {FolderLine("\\<Файл"_cpv), false, false, true, false, false},
      {SourceLine("<Папка с исходными данными>\\bc"_cpv), true, false, false, false, false},
      {DestinationLine("<Файл>"_cpv), false, true, false, false, false},
      {"<Файл путь=\"\\<Вопрос\" размер=\"1 байт\" инфо=\"\">"_cp, false, false, false, true, false},
      // The first tag need not open the line.
      {"note <Исходная_папка"_cp, true, false, false, false, false},
      {"<x> <Конечная_папка путь=\"<Папка>\">"_cp, false, true, false, false, false},
      {"<файл путь=\"\\a\">"_cp, false, false, false, false, false},
      {"<Папка_старая путь=\"\\a\">"_cp, false, false, true, false, false},
      {"Исходная_папка путь=\"C:\\a\""_cp, false, false, false, false, false},
      {"", false, false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSourceLine(c.line), c.source) << c.line;
    EXPECT_EQ(IsDestinationLine(c.line), c.destination) << c.line;
    EXPECT_EQ(IsFolderLine(c.line), c.folder) << c.line;
    EXPECT_EQ(IsFileLine(c.line), c.file) << c.line;
    EXPECT_EQ(IsQuestionLine(c.line), c.question) << c.line;
  }
}

TEST(JobList, LinesAreWrittenInTheirOneForm) {
  EXPECT_EQ(SourceLine("C:\\Документы"_cpv), "<Исходная_папка путь=\"C:\\Документы\">"_cp);
  EXPECT_EQ(DestinationLine("D:\\Копия"_cpv), "<Конечная_папка путь=\"D:\\Копия\">"_cp);
  EXPECT_EQ(FolderLine(""), "<Папка путь=\"\">"_cp);
  EXPECT_EQ(FileLine("\\Письма\\письмо.txt"_cpv, SizeText(1022), "-"),
            "<Файл путь=\"\\Письма\\письмо.txt\" размер=\"1022 байта\" инфо=\"-\">"_cp);
  const struct {
    std::int64_t bytes;
    std::string_view text;
  } sizes[] = {
      {0, "0 байт"_cpv},     {1, "1 байт"_cpv},        {2, "2 байта"_cpv},
      {12, "12 байт"_cpv},   {14, "14 байт"_cpv},      {22, "22 байта"_cpv},
      {112, "112 байт"_cpv}, {1022, "1022 байта"_cpv}, {5000000004, "5000000004 байта"_cpv},
  };
  for (const auto& s : sizes)
    EXPECT_EQ(SizeText(s.bytes), s.text) << s.bytes;
}

TEST(JobList, FindLineAnswersTheCountOrTheStartWhenNothingIsFound) {
  const LineList lines = {"a", "b x", "c", "b y"};
  const struct {
    std::string_view text;
    LineIndex start, forward;
  } forward[] = {
      {"b", 0, 1}, {"b", 1, 1}, {"b", 2, 3}, {"b", 4, 4}, {"b", 9, 4}, {"z", 0, 4}, {"", 2, 2},
  };
  for (const auto& c : forward) {
    EXPECT_EQ(FindLineForward(c.text, lines, c.start), c.forward) << c.text << " from " << c.start;
  }
  const struct {
    std::string_view text;
    LineIndex start, backward;
  } backward[] = {
      {"b", 3, 3}, {"b", 2, 1}, {"b", 0, 0}, {"z", 3, 3}, {"z", 2, 2}, {"b", -1, -1}, {"a", 3, 0},
  };
  for (const auto& c : backward) {
    EXPECT_EQ(FindLineBackward(c.text, lines, c.start), c.backward) << c.text << " from " << c.start;
  }
  EXPECT_EQ(FindLineForward("a", {}, 0), 0);
}

TEST(JobList, SizeOfFileLineReadsTheNumberBeforeTheUnit) {
  const struct {
    std::string line;
    std::int64_t size;
  } cases[] = {
      {FileLine("\\a", "1022 байта"_cpv, ""), 1022},
      {FileLine("\\a", "5 байт"_cpv, ""), 5},
      {FileLine("\\a", "5000000000 байт"_cpv, ""), 5000000000},
      {FileLine("\\a", "1 000 байт"_cpv, ""), 1000},
      {FileLine("\\a", "1022"_cpv, ""), 0},
      {FileLine("\\a", "1022байт"_cpv, ""), 0},
      {FileLine("\\a", "много байт"_cpv, ""), 0},
      {FolderLine("\\a"), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SizeOfFileLine(c.line), c.size) << c.line;
}

// The results file of one block, as an operation leaves it.
LineList ResultsExample() {
  return {
      SourceLine("C:\\Документы"_cpv),
      DestinationLine("D:\\Копия"_cpv),
      FolderLine(""),
      FileLine("\\отчет.doc"_cpv, "24576 байт"_cpv, "+"),
      FolderLine("\\Письма"_cpv),
      FileLine("\\Письма\\письмо.txt"_cpv, "1022 байта"_cpv, "-"),
  };
}

TEST(MergeIntoJobFile, GivesTheDescribedResults) {
  const std::string a = SourceLine("C:\\a");
  const std::string b = DestinationLine("D:\\b");
  const std::string c = SourceLine("C:\\c");
  const std::string d = DestinationLine("D:\\d");
  const std::string root = FolderLine("");
  const std::string sub = FolderLine("\\sub");
  const LineList example = ResultsExample();
  const struct {
    std::string_view name;
    LineList target, job_list, merged;
  } cases[] = {
      {"an empty file takes the job list", {}, example, example},
      {"a file that holds the block stays unchanged", example, example, example},
      {"held files keep their verdicts in the file",
       example,
       {example[0], example[1], example[2], FileLine("\\отчет.doc"_cpv, "24576 байт"_cpv, "")},
       example},
      {"header lines alone give an empty file", {}, {a, b, c, d, c}, {}},
      {"a last block without items is dropped", {}, {a, b, root, c, d}, {a, b, root}},
      {"a question line is copied again at the end",
       {kQuestion, a, b, root},
       {kQuestion, a, b, root},
       {kQuestion, a, b, root, kQuestion}},
      {"missing items go to the end of their block",
       {a, b, root, FileOf("\\1"), c, d, root},
       {a, b, root, FileOf("\\1", "+"), FileOf("\\2"), sub, FileOf("\\sub\\3")},
       {a, b, root, FileOf("\\1"), FileOf("\\2"), sub, FileOf("\\sub\\3"), c, d, root}},
      {"an unknown block is appended",
       {a, b, root, FileOf("\\1")},
       {c, d, root, FileOf("\\1")},
       {a, b, root, FileOf("\\1"), c, d, root, FileOf("\\1")}},
      {"the same source with another destination is another block",
       {a, b, root},
       {a, d, root},
       {a, b, root, a, d, root}},
      {"lines of no kind are kept and added again",
       {"; список", a, b, "", root},
       {a, b, "", root, "; конец"_cp},
       {"; список", a, b, "", root, "", "; конец"_cp}},
      {"lines this save added are found by a later copy of the block",
       {},
       {a, b, root, FileOf("\\1"), a, b, root, FileOf("\\1"), FileOf("\\2")},
       {a, b, root, FileOf("\\1"), FileOf("\\2")}},
      // The file text `путь="\1" ` also stands inside another line, which is enough to count as held.
      {"a path met inside another line counts as held",
       {a, b, "note путь=\"\\1\" here"_cp},
       {a, b, FileOf("\\1"), FileOf("\\2")},
       {a, b, "note путь=\"\\1\" here"_cp, FileOf("\\2")}},
  };
  for (const auto& merge : cases) {
    LineList target = merge.target;
    MergeIntoJobFile(merge.job_list, target);
    EXPECT_EQ(target, merge.merged) << merge.name;
  }
}

// Lines of every kind and of none, with paths that are prefixes of each other, texts of one kind standing
// inside lines of another, hand-written quoting, and header texts that a line holds without being about
// them.
class MergeCaseMaker {
 public:
  explicit MergeCaseMaker(std::uint32_t seed) : random_(seed) {}

  // Blocks as the scanner makes them, with headers now and then missing or repeated and odd lines between.
  LineList Blocks() {
    LineList lines;
    if (Below(4) == 0) lines.push_back(kQuestion);
    for (int block = Below(4); block > 0; --block) {
      if (Below(8) != 0) lines.push_back(SourceLine(Pick(kSources)));
      if (Below(8) != 0) lines.push_back(DestinationLine(Pick(kDestinations)));
      if (!lines.empty() && Below(10) == 0) lines.push_back(std::string(lines.back()));
      for (int item = Below(7); item > 0; --item)
        lines.push_back(Item());
    }
    return lines;
  }

  // The same lines, some dropped, repeated or joined by others.
  LineList Scrambled(LineList lines) {
    for (int change = Below(4); change > 0; --change) {
      const auto at = lines.begin() + Below(static_cast<int>(lines.size()) + 1);
      switch (Below(3)) {
        case 0:
          if (at != lines.end()) lines.erase(at);
          break;
        case 1:
          if (at != lines.end()) lines.insert(at, std::string(*at));
          break;
        default:
          lines.insert(at, Item());
      }
    }
    return lines;
  }

 private:
  static constexpr std::array<std::string_view, 4> kSources = {"C:\\a", "C:\\a\\b", "C:\\ab", ""};
  static constexpr std::array<std::string_view, 4> kDestinations = {"D:\\a", "D:\\a\\b", "C:\\a", ""};
  static constexpr std::array<std::string_view, 5> kFolders = {"", "\\x", "\\x\\y", "\\xy", "\\y"};
  static constexpr std::array<std::string_view, 5> kFiles = {"\\f", "\\f.txt", "\\x\\f", "\\xy\\f", "\\g"};
  static constexpr std::array<std::string_view, 3> kVerdicts = {"", "+", "-"};

  int Below(int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(random_); }
  template <std::size_t N>
  std::string_view Pick(const std::array<std::string_view, N>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(N)))];
  }

  std::string Item() {
    const int kind = Below(12);
    if (kind < 3) return FolderLine(Pick(kFolders));
    if (kind < 8) return FileOf(Pick(kFiles), Pick(kVerdicts));
    if (kind < 11) return Odd();
    return kQuestion;
  }

  std::string Odd() {
    static const std::array<std::string, 28> kOdd = {
        "",
        "; комментарий"_cp,
        "x путь=\"\\f\" y"_cp,
        "Исходная_папка"_cp,
        "Конечная_папка путь=\"D:\\a\""_cp,
        "<Конечная_папка>"_cp,
        "<Исходная_папка путь='C:\\a'>"_cp,
        SourceLine("C:\\a") + DestinationLine("D:\\a"),
        SourceLine("") + " " + SourceLine("C:\\ab"),
        DestinationLine("") + " " + DestinationLine("D:\\a\\b"),
        "<Файл путь='\\f\" x' размер=\"1 байт\" инфо=\"\">"_cp,
        "<Папка путь='\\x\">'>"_cp,
        FileOf("\\<Файл"_cpv),
        FileOf("\\g", "путь=\"\\f\" "_cpv),
        FolderLine("\\x") + " " + FolderLine("\\xy"),
        FolderLine("\\f\" "),
        // A path read from apostrophes may hold the text that closes a written one.
        FileOf("\\f\" x"),
        FolderLine("\\x\">"),
        "<Исходная_папка путь='C:\\a\">'>"_cp,
        SourceLine("C:\\a\">"),
        "<Конечная_папка путь='D:\\a\">'>"_cp,
        DestinationLine("D:\\a\">"),
        // Paths that hold an opening as well as a closing, so that one line holds several texts inside
        // one another.
        "<Файл путь='\\f\" путь=\"\\g' размер=\"1 байт\" инфо=\"\">"_cp,
        FileOf("\\f\" путь=\"\\g"_cpv),
        "<Папка путь='\\x\"><Папка путь=\"\\y'>"_cp,
        FolderLine("\\x\"><Папка путь=\"\\y"_cpv),
        // An unquoted path may hold a double quote too.
        "<Файл путь=\\f\"x размер=\"1 байт\">"_cp,
        FileOf("\\f\"x"),
    };
    return kOdd[static_cast<std::size_t>(Below(static_cast<int>(kOdd.size())))];
  }

  std::mt19937 random_;
};

// The fast merge and the plain transcription, each on its own copy of the file.
testing::AssertionResult MergesLikeThePlainMerge(const LineList& job_list, const LineList& target) {
  LineList expected = target;
  MergeIntoJobFileReference(job_list, expected);
  LineList merged = target;
  MergeIntoJobFile(job_list, merged);
  if (merged == expected) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "fast merge:\n"
                                     << testing::PrintToString(merged) << "\nplain merge:\n"
                                     << testing::PrintToString(expected);
}

TEST(MergeIntoJobFile, MatchesThePlainMergeOnGeneratedCases) {
  for (std::uint32_t seed = 1; seed <= 4000; ++seed) {
    MergeCaseMaker maker(seed);
    const LineList job_list = maker.Scrambled(maker.Blocks());
    // Most files share blocks with the job list, so that located blocks and duplicates are common.
    const LineList target = seed % 4 == 0 ? maker.Scrambled(maker.Blocks()) : maker.Scrambled(job_list);
    ASSERT_TRUE(MergesLikeThePlainMerge(job_list, target)) << "seed " << seed << "\njob list:\n"
                                                           << testing::PrintToString(job_list) << "\nfile:\n"
                                                           << testing::PrintToString(target);
  }
}

// Block boundaries put again and again at one place wear out the room between the numbers that order the
// blocks: half of them here one after another, half each right after one block, ahead of all put there
// before. Pairs then take their two halves from neighbouring boundaries, in either order, so that a
// boundary out of order sends the pair's files to the wrong block.
TEST(MergeIntoJobFile, ManyBoundariesPutAtOnePlaceKeepTheirOrder) {
  const LineList target = {SourceLine("A"), DestinationLine("B"), FileOf("\\1"), SourceLine("C"),
                           DestinationLine("D")};
  constexpr int kBoundaries = 200;
  const auto source = [](int i) { return SourceLine("P" + std::to_string(i)); };
  const auto destination = [](int i) { return DestinationLine("Q" + std::to_string(i)); };
  LineList job_list = {SourceLine("A"), DestinationLine("B")};
  for (int i = 0; i < kBoundaries; ++i) {
    if (i >= kBoundaries / 2) job_list.insert(job_list.end(), {SourceLine("A"), DestinationLine("B")});
    // Its own source path is empty, so it locates nothing and lands where the last located block ends.
    job_list.push_back(SourceLine("") + " " + source(i) + " " + destination(i));
  }
  for (int i = 0; i + 1 < kBoundaries; ++i) {
    for (const auto& [s, d] : {std::pair(i, i + 1), std::pair(i + 1, i)}) {
      job_list.insert(job_list.end(), {source(s), destination(d), FileOf("\\1"),
                                       FileOf("\\new" + std::to_string(s) + "-" + std::to_string(d))});
    }
  }
  EXPECT_TRUE(MergesLikeThePlainMerge(job_list, target));
}

// Blocks far larger than the generated ones, so that their indexes grow many times over.
TEST(MergeIntoJobFile, MatchesThePlainMergeOnLargeBlocks) {
  LineList target;
  LineList job_list;
  for (const std::string_view source : {"C:\\a", "C:\\b"}) {
    for (LineList* lines : {&target, &job_list}) {
      lines->push_back(SourceLine(source));
      lines->push_back(DestinationLine("D:\\a"));
    }
    for (int i = 0; i < 3000; ++i) {
      const std::string path = "\\" + std::to_string(i % 40) + "\\" + std::to_string(i);
      if (i % 40 == 0) job_list.push_back(FolderLine(path.substr(0, path.rfind('\\'))));
      if (i % 80 == 0) target.push_back(FolderLine(path.substr(0, path.rfind('\\'))));
      job_list.push_back(FileOf(path));
      if (i % 3 == 0) target.push_back(FileOf(path, "+"));
    }
  }
  EXPECT_TRUE(MergesLikeThePlainMerge(job_list, target));
}

// A hand-edited line of 108 KB, full of openings and closings, once took the merge 52 s: every pair of them
// was indexed.
TEST(MergeIntoJobFile, MatchesThePlainMergeOnLongHandEditedLines) {
  for (const std::uint32_t seed : {108u, 109u}) {
    const test::MergeInput merge = test::LongHandEditedLines(108 * 1024, seed);
    EXPECT_TRUE(MergesLikeThePlainMerge(merge.job_list, merge.target)) << "seed " << seed;
  }
}

// A line of the file holding the path text 2000 times (a fuzzer's find, kept in its corpus cut to the
// fuzzer's input length) once took the merge 9 s: each of them was indexed against the job list's paths.
TEST(MergeIntoJobFile, MatchesThePlainMergeOnALineOfManyPathTexts) {
  std::string many_paths;
  for (int i = 0; i < 2000; ++i)
    many_paths += std::string(kPathAttribute) + "=\"\" ";
  const LineList job_list = {SourceLine("a"), DestinationLine("b"), FileOf("\\x")};
  EXPECT_TRUE(MergesLikeThePlainMerge(job_list, {SourceLine("a"), DestinationLine("b"), many_paths}));
}

TEST(SaveJobFile, WritesANewFileAndMergesIntoAnExistingOne) {
  TempFolder temp;
  const std::string path = temp.Child("Задание.txt"_cpv);
  const LineList example = ResultsExample();
  const LineList first_half(example.begin(), example.begin() + 4);

  ASSERT_EQ(
      SaveJobFile({first_half[0], first_half[1], first_half[2], first_half[3], SourceLine("C:\\x")}, path),
      JobFileSaveResult::Saved);
  std::string bytes;
  for (const std::string& line : first_half)
    bytes += line + "\r\n";
  EXPECT_EQ(temp.ReadFile("Задание.txt"_cpv), bytes);

  ASSERT_EQ(SaveJobFile(example, path), JobFileSaveResult::Saved);
  LineList saved;
  ASSERT_TRUE(LoadTextFile(saved, path));
  EXPECT_EQ(saved, example);
}

TEST(SaveJobFile, LeavesAnExistingFileItCannotReadAlone) {
  TempFolder temp;
  const std::string path = temp.Child("held.txt");
  const std::string kept = "; only line\r\n";
  temp.WriteFile("held.txt", kept);
  {
    File holder = File::HoldExclusive(path);
    ASSERT_TRUE(holder.IsOpen());
    EXPECT_EQ(SaveJobFile(ResultsExample(), path), JobFileSaveResult::CannotReadExisting);
  }
  EXPECT_EQ(temp.ReadFile("held.txt"), kept);
}

// A save replaces the job file through a rename, which would put a plain file in place of whatever stands at
// the path. Anything but a plain file is refused and left as it is, and so is what a link leads to.
TEST(SaveJobFile, RefusesAPathThatIsNoPlainFile) {
  TempFolder temp;
  const auto os = [&](std::string_view name) { return temp.OsChild(name); };
  const std::string kept = "; kept\r\n";
  temp.WriteFile("real.txt", kept);
  std::filesystem::create_symlink(os("real.txt"), os("link.txt"));
  std::filesystem::create_symlink(os("missing.txt"), os("dangling.txt"));
  temp.MakeFolder("folder.txt");
  ASSERT_EQ(mkfifo(os("fifo.txt").c_str(), 0600), 0);
  // Held open for reading and writing, the pipe cannot block a save that wrongly opened it: such a save
  // would go on and replace it, and fail this test rather than hang it.
  const int pipe_holder = open(os("fifo.txt").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(pipe_holder, 0);

  for (const std::string_view name : {"link.txt", "dangling.txt", "folder.txt", "fifo.txt"}) {
    const auto kind = std::filesystem::symlink_status(os(name)).type();
    EXPECT_EQ(SaveJobFile(ResultsExample(), temp.Child(name)), JobFileSaveResult::CannotReadExisting) << name;
    EXPECT_EQ(std::filesystem::symlink_status(os(name)).type(), kind) << name;
  }
  close(pipe_holder);
  EXPECT_EQ(std::filesystem::read_symlink(os("link.txt")), os("real.txt"));
  EXPECT_EQ(temp.ReadFile("real.txt"), kept);
  EXPECT_FALSE(std::filesystem::exists(os("missing.txt")));
  EXPECT_TRUE(std::filesystem::is_empty(os("folder.txt")));
}

TEST(SaveJobFile, ReportsAFileItCannotWrite) {
  TempFolder temp;
  EXPECT_EQ(SaveJobFile(ResultsExample(), temp.Child("missing\\job.txt")), JobFileSaveResult::CannotWrite);
  EXPECT_FALSE(std::filesystem::exists(temp.OsChild("missing")));
}

}  // namespace
}  // namespace copier
