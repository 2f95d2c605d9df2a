/*
 * Checks line-based text files. Loading takes CR LF, LF or CR breaks and reads a block at a time.
 * Saving writes CR LF after every line, and a failed or refused save leaves the old file as it
 * was, with no temporary file left behind. Load and save both wait and retry while another process
 * holds the file. The key-value helpers at the end find a key anywhere in a line and act on the
 * last line that holds it.
 */
#include "common/text_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <future>

#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/system.h"
#include "support/temp_folder.h"

namespace copier {
namespace {

using test::TempFolder;

// A break at the very end adds no line, so "\n" is one empty line and an empty file has none;
// "\n\r\n" is an LF followed by a CR LF, two breaks.
TEST(TextFile, EveryLineBreakFormLoadsTheSameLines) {
  TempFolder temp;
  const struct {
    std::string_view bytes;
    LineList lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\n\r\nb\r\r", {"a", "", "b", ""}},
      {"\n", {""}},
      {"", {}},
  };
  for (const auto& c : cases) {
    temp.WriteFile("f.txt", c.bytes);
    // The list starts non-empty, so an exact match shows a load replaces it rather than appending.
    LineList lines = {"stale"};
    ASSERT_TRUE(LoadTextFile(lines, temp.Child("f.txt")));
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST(TextFile, SavesCrLfAfterEveryLineAndLoadsItBack) {
  TempFolder temp;
  const std::string path = temp.Child("Задание.txt"_cpv);
  ASSERT_TRUE(SaveTextFile(LineList{"<Файл путь=\"\\a\">"_cp, "", "last"}, path));
  EXPECT_EQ(temp.ReadFile("Задание.txt"_cpv), "<Файл путь=\"\\a\">\r\n\r\nlast\r\n"_cpv);
  // An empty list gives an empty file, not a lone break.
  ASSERT_TRUE(SaveTextFile({}, path));
  EXPECT_EQ(temp.ReadFile("Задание.txt"_cpv), "");
}

TEST(TextFile, LongTextCrossesManyBlocksWhole) {
  TempFolder temp;
  LineList lines;
  // 20000 lines of varying length make the file run past three blocks.
  for (std::size_t i = 0; i < 20000; ++i)
    lines.push_back("line " + std::to_string(i) + std::string(i % 17, 'x'));
  ASSERT_TRUE(SaveTextFile(lines, temp.Child("big.txt")));
  EXPECT_GT(std::filesystem::file_size(temp.OsChild("big.txt")), 3 * kTextBlockSize);
  LineList loaded;
  ASSERT_TRUE(LoadTextFile(loaded, temp.Child("big.txt")));
  EXPECT_EQ(loaded, lines);

  // A file is read a block at a time: a CR LF cut by the block's end is still one line break, and a
  // line longer than a block stays whole.
  const std::string before(kTextBlockSize - 1, 'a');
  const std::string longer(2 * kTextBlockSize + 7, 'b');
  // before is one byte short of a block, so the CR in the first three cases is a block's last byte
  // and what follows it comes with the next block; a block of exactly kTextBlockSize bytes puts
  // the LF first in the next one.
  const struct {
    std::string bytes;
    LineList lines;
  } cases[] = {
      {before + "\r\nx", {before, "x"}},
      {before + "\r\r\nx", {before, "", "x"}},
      {before + "\rx", {before, "x"}},
      {std::string(kTextBlockSize, 'a') + "\nx", {std::string(kTextBlockSize, 'a'), "x"}},
      {longer + "\r\n" + longer, {longer, longer}},
  };
  for (const auto& c : cases) {
    temp.WriteFile("edge.txt", c.bytes);
    ASSERT_TRUE(LoadTextFile(loaded, temp.Child("edge.txt")));
    EXPECT_TRUE(loaded == c.lines) << loaded.size() << " lines";
  }
}

// A failed load reports false and leaves the list untouched.
TEST(TextFile, MissingFileLeavesTheListAsItWas) {
  TempFolder temp;
  LineList lines = {"kept"};
  EXPECT_FALSE(LoadTextFile(lines, temp.Child("missing.txt")));
  EXPECT_EQ(lines, LineList{"kept"});
}

// A write that fails halfway (here the file size limit, as a full disk would) must leave the old file
// whole and no temporary file behind.
TEST(TextFile, FailedWriteKeepsTheOldFile) {
  TempFolder temp;
  const std::string path = temp.Child("settings.ini");
  ASSERT_TRUE(SaveTextFile({"good=1"}, path));

  // With SIGXFSZ ignored, going past the limit makes the write fail instead of ending the test.
  // The limit of 4096 bytes is far below the 1000 lines of 100 bytes, 102000 with their breaks.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous_limit), 0);
  rlimit small = previous_limit;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = SaveTextFile(LineList(1000, std::string(100, 'x')), path);
  // Limit and handler are restored before the expectations, so later tests run without them.
  setrlimit(RLIMIT_FSIZE, &previous_limit);
  std::signal(SIGXFSZ, previous_handler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(temp.ReadFile("settings.ini"), "good=1\r\n");
  // One entry remains: the old file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.OsChild("")), {}), 1);
}

TEST(TextFile, ReadOnlyFileIsNotReplaced) {
  TempFolder temp;
  temp.WriteFile("f.txt", "old\r\n");
  std::filesystem::permissions(temp.OsChild("f.txt"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  // The save respects the file's own lack of write permission and fails.
  EXPECT_FALSE(SaveTextFile({"new"}, temp.Child("f.txt")));
  EXPECT_EQ(temp.ReadFile("f.txt"), "old\r\n");
}

// A name planted where a save would put its temporary file, as a hard link to a file elsewhere, is never
// written through; and a save as a new file never replaces what is there.
TEST(TextFile, ASaveWritesOnlyFilesItMadeItself) {
  TempFolder temp;
  temp.WriteFile("victim.txt", "precious");
  std::filesystem::create_hard_link(temp.OsChild("victim.txt"), temp.OsChild("res.txt.~tmp"));
  // The save succeeds in spite of the planted name.
  ASSERT_TRUE(SaveTextFile({"results"}, temp.Child("res.txt")));
  EXPECT_EQ(temp.ReadFile("res.txt"), "results\r\n");
  EXPECT_EQ(temp.ReadFile("victim.txt"), "precious");

  // SaveNewTextFile refuses a name that already exists and reports false.
  EXPECT_FALSE(SaveNewTextFile({"second"}, temp.Child("res.txt")));
  EXPECT_EQ(temp.ReadFile("res.txt"), "results\r\n");
  ASSERT_TRUE(SaveNewTextFile({"new"}, temp.Child("new.txt")));
  EXPECT_EQ(temp.ReadFile("new.txt"), "new\r\n");
  // Four entries: victim.txt, the planted link, res.txt and new.txt.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.OsChild("")), {}), 4)
      << "no temporary file is left behind";
}

// Two running copies of the program: a writer waits while a reader holds the file, a reader waits while a
// writer holds it, and each gets through once the other lets go.
TEST(TextFile, RetriesWhileAnotherHoldsTheFile) {
  TempFolder temp;
  const std::string path = temp.Child("shared.txt");
  ASSERT_TRUE(SaveTextFile({"first"}, path));

  File reader = File::OpenSharedForReading(path);
  ASSERT_TRUE(reader.IsOpen());
  // The save runs on another thread and must still be waiting after 100 ms, then finish once the
  // shared handle is closed.
  auto save = std::async(std::launch::async, [&] { return SaveTextFile({"second"}, path); });
  EXPECT_EQ(save.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
      << "the writer must wait for the reader";
  reader.Close();
  EXPECT_TRUE(save.get());

  File writer = File::HoldExclusive(path);
  ASSERT_TRUE(writer.IsOpen());
  LineList lines;
  // The same with the roles turned: a load waits behind an exclusive hold.
  auto load = std::async(std::launch::async, [&] { return LoadTextFile(lines, path); });
  EXPECT_EQ(load.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
      << "the reader must wait for the writer";
  writer.Close();
  EXPECT_TRUE(load.get());
  EXPECT_EQ(lines, LineList{"second"});
}

TEST(TextFile, GivesUpAfterEveryAttemptFailed) {
  TempFolder temp;
  const std::string path = temp.Child("held.txt");
  ASSERT_TRUE(SaveTextFile({"x"}, path));
  // The hold lasts until both calls are done, so each runs out of attempts and fails.
  File holder = File::HoldExclusive(path);
  LineList lines = {"kept"};
  EXPECT_FALSE(LoadTextFile(lines, path));
  EXPECT_EQ(lines, LineList{"kept"});
  EXPECT_FALSE(SaveTextFile({"y"}, path));
  holder.Close();
  EXPECT_EQ(temp.ReadFile("held.txt"), "x\r\n");
}

// Out-of-range indexes give an empty line. The key is found anywhere in a line and the last such
// line counts, here index 2, whose value keeps its own "=". SetKeyValue rewrites only that line,
// dropping its "note " prefix, and appends a line when no line holds the key.
TEST(KeyValue, LinesAreFoundAnywhereAndTheLastWins) {
  const std::string key = "Исходная папка="_cp;
  EXPECT_EQ(GetLineAt({"a", "b"}, -1), "");
  EXPECT_EQ(GetLineAt({"a", "b"}, 2), "");
  EXPECT_EQ(GetLineAt({"a", "b"}, 1), "b");
  EXPECT_EQ(FindKeyLine({}, key), -1);

  const LineList lines = {key + "C:\\a", "x=1", "note " + key + "D:\\b=c", "Edit8.Text="};
  EXPECT_EQ(FindKeyLine(lines, key), 2);
  EXPECT_EQ(GetKeyValue(lines, key, "def"), "D:\\b=c");
  EXPECT_EQ(GetKeyValue(lines, "missing=", "def"), "def");
  EXPECT_EQ(GetKeyValue(lines, "Edit8.Text=", "3"), "") << "an empty value is not the default";
  EXPECT_EQ(KeyValueLine({}, "Edit8.Text=", "3"), "Edit8.Text=3");

  LineList changed = lines;
  SetKeyValue(changed, key, "E:\\");
  EXPECT_EQ(changed[0], key + "C:\\a");
  EXPECT_EQ(changed[2], key + "E:\\");
  LineList empty;
  SetKeyValue(empty, "k=", "v");
  EXPECT_EQ(empty, LineList{"k=v"});
}

}  // namespace
}  // namespace copier
