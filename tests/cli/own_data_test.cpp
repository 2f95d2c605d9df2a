// No combination of options lets an operation destroy the data it was given: a destination that leads
// back to the source, two sources that end under one target name, the root of the system.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/cli_folder.h"

namespace copier {
namespace {

namespace fs = std::filesystem;
using test::ProgramResult;

class OwnDataTest : public testing::Test, public test::CliFolder {
 protected:
  OwnDataTest() : CliFolder(COPIER_CLI_PATH) {}
  ProgramResult Cli(const std::vector<std::string>& arguments) { return RunCli(arguments); }

  // Every file's content below the test's folder, the program's own folder left out.
  std::multiset<std::string> Contents() const {
    std::multiset<std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string relative = fs::relative(entry.path(), root).string();
      if (entry.is_regular_file() && !relative.starts_with("program")) contents.insert(Read(relative));
    }
    return contents;
  }
};

TEST_F(OwnDataTest, ADestinationThatLeadsBackToTheSourceNeverTakesTheSourceForItsCopy) {
  const struct {
    const char* name;
    std::vector<std::string> options;
  } cases[] = {
      {"move replacing", {"--move", "--replace"}},
      {"move skipping identical", {"--move", "--skip-identical"}},
      {"move doing both", {"--move", "--replace", "--skip-identical"}},
      {"copy replacing", {"--copy", "--replace"}},
  };
  for (const auto& c : cases) {
    fs::remove_all(root / "дом");
    Write("дом/фото/снимок.jpg", "единственная копия");
    // The source's own folder is the destination's "фото": each target is its source.
    std::vector<std::string> arguments = {"--source", "дом/фото", "--dest", "дом/фото/..", "--no-save-results"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramResult run = Cli(arguments);
    EXPECT_EQ(run.status, 1) << c.name << "\n" << run.out << run.err;
    EXPECT_EQ(Read("дом/фото/снимок.jpg"), "единственная копия") << c.name;
    EXPECT_NE(run.out.find("Невозможно создать файлы:"), std::string::npos) << c.name << "\n" << run.out;
    EXPECT_NE(run.err.find("это и есть исходный файл"), std::string::npos) << c.name << "\n" << run.err;
  }
}

TEST_F(OwnDataTest, TwoSourcesWithOneTargetNameNeverReplaceEachOther) {
  const struct {
    const char* name;
    std::vector<std::string> sources;
    std::vector<std::string> options;
  } cases[] = {
      {"flattened", {"а/отчёт.txt", "б/отчёт.txt"}, {"--flatten"}},
      {"numbers removed", {"001_отчёт.txt", "002_отчёт.txt"}, {"--remove-number"}},
  };
  for (const auto& c : cases) {
    for (const std::vector<std::string>& mode : {std::vector<std::string>{"--move", "--replace"},
                                                {"--move", "--skip-identical"}, {"--copy", "--replace"}}) {
      fs::remove_all(root / "src");
      fs::remove_all(root / "dst");
      Write("src/" + c.sources[0], "первый");
      Write("src/" + c.sources[1], "второй");
      // Equal stamps: a target made from the first must not pass for the second one's copy.
      fs::last_write_time(root / "src" / c.sources[1], fs::last_write_time(root / "src" / c.sources[0]));
      std::vector<std::string> arguments = {"--source", "src", "--dest", "dst", "--no-save-results"};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      arguments.insert(arguments.end(), mode.begin(), mode.end());
      const ProgramResult run = Cli(arguments);
      const std::string what = std::string(c.name) + " " + mode[0] + " " + mode[1];
      EXPECT_EQ(run.status, 1) << what << "\n" << run.out << run.err;
      const std::multiset<std::string> contents = Contents();
      EXPECT_TRUE(contents.contains("первый") && contents.contains("второй"))
          << what << ": both contents must survive somewhere";
      EXPECT_NE(run.err.find("файл с таким именем уже создан этой операцией"), std::string::npos)
          << what << "\n" << run.err;
    }
  }
}

TEST_F(OwnDataTest, TheRootIsNeverMovedOrDeleted) {
  // A dry run is refused at the same start as a real one, and changes nothing if the refusal failed.
  for (const char* mode : {"--delete", "--move"}) {
    std::vector<std::string> arguments = {mode, "--source", "/", "--dry-run"};
    if (std::string(mode) == "--move") arguments.insert(arguments.end(), {"--dest", "dst"});
    const ProgramResult run = Cli(arguments);
    EXPECT_EQ(run.status, 3) << mode << "\n" << run.out << run.err;
    EXPECT_NE((run.out + run.err).find("Неверно указана исходная папка: /"), std::string::npos)
        << mode << "\n" << run.out << run.err;
  }
}

}  // namespace
}  // namespace copier
