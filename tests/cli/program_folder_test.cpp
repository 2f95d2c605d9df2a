// Where copier-cli keeps its results files (and fault log) when nobody names a program folder: beside
// itself in a portable copy (the marker the build writes lies beside it) whose folder its user may write,
// else in the user's data folder. The program runs from a copy of itself in a folder of its own, as nobody,
// for whom a folder of root's is closed, or as root, who may write any folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_folder.h"

namespace copier {
namespace {

namespace fs = std::filesystem;
using test::ProgramResult;

class ProgramFolderTest : public testing::Test, public test::CliFolder {
 protected:
  ProgramFolderTest() : CliFolder(COPIER_CLI_PATH) {
    Write("src/a.txt", "a");
    for (const char* folder : {"bin", "dst", "home", "data"})
      fs::create_directories(Path(folder));
    fs::copy_file(COPIER_CLI_PATH, Path("bin/copier-cli"));
    for (const auto& entry : fs::recursive_directory_iterator(root))
      fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
    fs::permissions(root, fs::perms::all, fs::perm_options::add);
    fs::permissions(Path("bin"), fs::perms::others_write | fs::perms::group_write, fs::perm_options::remove);
  }

  // copier-cli from bin/, as nobody, with only the given environment.
  ProgramResult AsNobody(const std::vector<std::string>& environment,
                         const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/env",
                                          "-i"};
    arguments.insert(arguments.end(), environment.begin(), environment.end());
    arguments.push_back(Path("bin/copier-cli").string());
    arguments.insert(arguments.end(), options.begin(), options.end());
    return test::RunProgram("/usr/bin/setpriv", arguments, root);
  }

  // The same as root.
  ProgramResult AsRoot(const std::vector<std::string>& environment, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"-i"};
    arguments.insert(arguments.end(), environment.begin(), environment.end());
    arguments.push_back(Path("bin/copier-cli").string());
    arguments.insert(arguments.end(), options.begin(), options.end());
    return test::RunProgram("/usr/bin/env", arguments, root);
  }

  void MakePortable() const {
    fs::copy_file(fs::path(COPIER_CLI_PATH).parent_path() / "copier.portable", Path("bin/copier.portable"));
    fs::permissions(Path("bin/copier.portable"), fs::perms::all, fs::perm_options::add);
  }

  static std::vector<std::string> Copy() { return {"--source", "src", "--dest", "dst", "--replace"}; }

  // The results file of one run, and nothing else of the program's.
  bool HoldsOneResultsFile(const std::string& folder) const {
    int results = 0, others = 0;
    for (const auto& entry : fs::directory_iterator(Path(folder))) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".txt")) {
        ++results;
      } else if (name != "copier-cli" && name != "copier.portable") {
        ++others;
      }
    }
    return results == 1 && others == 0;
  }
};

TEST_F(ProgramFolderTest, AProgramInAClosedFolderKeepsItsFilesInTheUsersDataFolder) {
  const std::string data = Path("data").string(), home = Path("home").string();
  const struct {
    const char* name;
    std::vector<std::string> environment;
    std::string folder;
  } cases[] = {
      {"XDG_DATA_HOME names it", {"XDG_DATA_HOME=" + data, "HOME=" + home}, "data/copier"},
      {"the default below HOME", {"HOME=" + home}, "home/.local/share/copier"},
      {"a relative XDG_DATA_HOME does not count",
       {"XDG_DATA_HOME=data", "HOME=" + home},
       "home/.local/share/copier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult copy = AsNobody(c.environment, Copy());
    EXPECT_EQ(copy.status, 0) << copy.err << copy.out;
    EXPECT_TRUE(HoldsOneResultsFile(c.folder));
    EXPECT_EQ(fs::status(Path(c.folder)).permissions() & fs::perms::all, fs::perms::owner_all);
    const ProgramResult help = AsNobody(c.environment, {"--help"});
    EXPECT_NE(
        help.out.find("Папка программы (настройки, результаты, журнал ошибок): " + Path(c.folder).string()),
        std::string::npos)
        << help.out;
    fs::remove_all(Path(c.folder));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("bin")), fs::directory_iterator()), 1);

  const ProgramResult homeless = AsNobody({}, {"--source", "src", "--dest", "elsewhere"});
  EXPECT_EQ(homeless.status, 64);
  EXPECT_NE(homeless.err.find("укажите --program-folder"), std::string::npos) << homeless.err;
  EXPECT_FALSE(Exists("elsewhere"));
}

TEST_F(ProgramFolderTest, OnlyAPortableCopyKeepsItsFilesBesideItself) {
  const std::vector<std::string> environment = {"XDG_DATA_HOME=" + Path("data").string()};
  // Installed as /usr/bin is: root may write the folder, but an installed program never writes there.
  const ProgramResult installed = AsRoot(environment, Copy());
  EXPECT_EQ(installed.status, 0) << installed.err << installed.out;
  EXPECT_TRUE(HoldsOneResultsFile("data/copier"));
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("bin")), fs::directory_iterator()), 1);
  fs::remove_all(Path("data/copier"));

  MakePortable();
  const ProgramResult closed = AsNobody(environment, Copy());
  EXPECT_EQ(closed.status, 0) << closed.err << closed.out;
  EXPECT_TRUE(HoldsOneResultsFile("data/copier")) << "a portable copy on a stick that cannot be written";
  fs::remove_all(Path("data/copier"));

  fs::permissions(Path("bin"), fs::perms::all, fs::perm_options::add);
  const ProgramResult portable = AsNobody(environment, Copy());
  EXPECT_EQ(portable.status, 0) << portable.err << portable.out;
  EXPECT_TRUE(HoldsOneResultsFile("bin"));
  EXPECT_TRUE(fs::is_empty(Path("data")));
}

// A dry run leaves no trace, not even the user's data folder; a run that writes no dated results file
// needs no such folder at all.
TEST_F(ProgramFolderTest, ARunThatWritesNothingThereNeedsNoProgramFolder) {
  const std::string home = "HOME=" + Path("home").string();
  const ProgramResult dry = AsNobody({home}, {"--source", "src", "--dest", "dst", "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_TRUE(fs::is_empty(Path("home"))) << "no ~/.local/share/copier made";

  const ProgramResult homeless_dry = AsNobody({}, {"--source", "src", "--dest", "dst", "--dry-run"});
  EXPECT_EQ(homeless_dry.status, 0) << homeless_dry.err;
  EXPECT_NE(homeless_dry.out.find("Пробный запуск"), std::string::npos) << homeless_dry.out;
  const ProgramResult homeless_results =
      AsNobody({}, {"--source", "src", "--dest", "dst", "--results", Path("home/r.txt").string()});
  EXPECT_EQ(homeless_results.status, 0) << homeless_results.err;
  EXPECT_EQ(Read("dst/src/a.txt"), "a");
  EXPECT_TRUE(Exists("home/r.txt"));
  const ProgramResult homeless_help = AsNobody({}, {"--help"});
  EXPECT_NE(homeless_help.out.find("не задана"), std::string::npos) << homeless_help.out;
}

}  // namespace
}  // namespace copier
