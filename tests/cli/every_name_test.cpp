// Every name a Linux file system can hold, through copier-cli's copy, move, delete and a results file run
// again, compared byte for byte with what the system's own tools see.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "support/cli_folder.h"

namespace copier {
namespace {

namespace fs = std::filesystem;

struct NamedFile {
  std::string name;   // the system's bytes
  std::string shown;  // as the log shows it
};

std::string Repeated(std::string_view text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i)
    repeated += text;
  return repeated;
}

const std::vector<NamedFile>& Names() {
  static const std::vector<NamedFile> names = {
      {"Café", "Café"},
      {"Müller.txt", "Müller.txt"},
      {"Łódź", "Łódź"},
      {"日本", "日本"},
      {"😀", "😀"},
      {Repeated("日", 85), Repeated("日", 85)},  // 255 bytes, the longest name
      {"bad\xFF.bin", "bad\xEF\xBF\xBD.bin"},
      {"say \"hi\"", "say \"hi\""},
      {"a<b>", "a<b>"},
      {"back\\slash", "back\\slash"},
      {"line\nfeed",
       "line\xE2\x90\x8A"
       "feed"},
      {"&#x41; stays", "&#x41; stays"},
  };
  return names;
}

// Every entry below a folder by its relative bytes: a file with its content, a folder as "/".
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string relative = entry.path().lexically_relative(folder).string();
    if (entry.is_directory()) {
      tree[relative] = "/";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      tree[relative] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return tree;
}

std::string WithoutTheNameHoldingABackslash(std::string text) {
  constexpr std::string_view kName = "back\\slash";
  for (std::size_t at = text.find(kName); at != std::string::npos; at = text.find(kName))
    text.erase(at, kName.size());
  return text;
}

class EveryNameTest : public testing::Test, public test::CliFolder {
 protected:
  EveryNameTest() : CliFolder(COPIER_CLI_PATH) {}

  // Each name as a file at the top, and as a folder holding a file of the same name; and an empty folder,
  // which the log names by its whole path.
  void MakeTree(const std::string& top) {
    fs::create_directories(root / top / "Пустые/пустая");
    for (const NamedFile& file : Names()) {
      Write(top + "/" + file.name, file.name);
      Write(top + "/Папка " + std::to_string(&file - Names().data()) + "/" + file.name + "/" + file.name,
            "inner " + file.name);
    }
  }
};

TEST_F(EveryNameTest, EveryNameIsCopiedMovedDeletedAndRunAgainFromAResultsFile) {
  MakeTree("src");
  MakeTree("bystander");
  const auto source = Tree(root / "src");
  const auto bystander = Tree(root / "bystander");
  ASSERT_EQ(source.size(), Names().size() * 4 + 2);

  const test::ProgramResult copy = RunCli({"--source", "src", "--dest", "dst", "--results", "copied.txt"});
  EXPECT_EQ(copy.status, 0) << copy.out << copy.err;
  EXPECT_EQ(Tree(root / "dst/src"), source);
  for (const NamedFile& file : Names())
    EXPECT_NE(copy.out.find("   " + file.shown + "\n"), std::string::npos) << file.shown;
  EXPECT_EQ(copy.out.find("&#x"), copy.out.find("&#x41; stays")) << "the log shows names, not escapes";
  EXPECT_NE(copy.out.find("   " + (root / "dst/src/Пустые/пустая").string() + "\n"), std::string::npos)
      << copy.out;
  EXPECT_EQ(WithoutTheNameHoldingABackslash(copy.out).find('\\'), std::string::npos)
      << "paths are shown with \"/\"";
  const std::string results = Read("copied.txt");
  EXPECT_EQ(results.find('\x98'), std::string::npos) << "every byte is Windows-1251";

  // The same copy again finds every target in place and fails each file; run again from its results file
  // after the targets are gone, every line leads back to its file.
  EXPECT_EQ(RunCli({"--source", "src", "--dest", "dst", "--results", "failed.txt"}).status, 1);
  fs::remove_all(root / "dst");
  const test::ProgramResult again = RunCli({"--job", "failed.txt", "--copy", "--no-rescan"});
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(Tree(root / "dst/src"), source);

  const test::ProgramResult move =
      RunCli({"--move", "--source", "src", "--dest", "moved", "--no-save-results"});
  EXPECT_EQ(move.status, 0) << move.out << move.err;
  EXPECT_FALSE(Exists("src"));
  EXPECT_EQ(Tree(root / "moved/src"), source);

  const test::ProgramResult remove = RunCli({"--delete", "--source", "moved", "--no-save-results"});
  EXPECT_EQ(remove.status, 0) << remove.out << remove.err;
  EXPECT_FALSE(Exists("moved"));
  EXPECT_EQ(Tree(root / "bystander"), bystander);
}

// A job file typed by hand in UTF-8 names real characters as they are, and the escapes it holds, as a
// results file does, still as escapes.
TEST_F(EveryNameTest, AJobFileInUtf8NamesRealCharactersAndKeepsItsEscapes) {
  Write("Café/日本.txt", "kanji");
  Write("Café/Müller.txt", "umlaut");
  Write("job.txt", "<Исходная_папка путь=\"" + (root / "Café").string() + "\">\r\n" +
                       "<Конечная_папка путь=\"" + (root / "dst").string() + "\">\r\n" +
                       "<Папка путь=\"\">\r\n" +
                       "<Файл путь=\"\\&#x65E5;&#x672C;.txt\" размер=\"5 байт\" инфо=\"-\">\r\n" +
                       "<Файл путь=\"\\Müller.txt\" размер=\"6 байт\" инфо=\"-\">\r\n");
  const test::ProgramResult run = RunCli({"--job", "job.txt", "--copy", "--no-rescan"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(Read("dst/Café/日本.txt"), "kanji");
  EXPECT_EQ(Read("dst/Café/Müller.txt"), "umlaut");
}

TEST_F(EveryNameTest, APatternTypedWithARealCharacterMatchesTheRealName) {
  for (const std::string name : {"Café.txt", "Cafe.txt", "café au lait.txt", "日本.txt"})
    Write("src/" + name, name);
  const test::ProgramResult copy = RunCli({"--source", "src", "--dest", "dst", "--forbid", "*é*|日*"});
  EXPECT_EQ(copy.status, 0) << copy.out << copy.err;
  EXPECT_EQ(Tree(root / "dst/src"), (std::map<std::string, std::string>{{"Cafe.txt", "Cafe.txt"}}));
}

}  // namespace
}  // namespace copier
