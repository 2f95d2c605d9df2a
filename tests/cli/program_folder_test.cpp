// Where copier-cli keeps its results files (and fault log) when nobody names a program folder:
// beside itself when its user may write there, else in the user's data folder. The program runs as
// nobody, for whom a folder of root's is closed, from a copy of itself in a folder of its own.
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
  ProgramResult AsNobody(const std::vector<std::string>& environment, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/env", "-i"};
    arguments.insert(arguments.end(), environment.begin(), environment.end());
    arguments.push_back(Path("bin/copier-cli").string());
    arguments.insert(arguments.end(), options.begin(), options.end());
    return test::RunProgram("/usr/bin/setpriv", arguments, root);
  }

  static std::vector<std::string> Copy() { return {"--source", "src", "--dest", "dst", "--replace"}; }

  // The results file of one run, and nothing else of the program's.
  bool HoldsOneResultsFile(const std::string& folder) const {
    int results = 0, others = 0;
    for (const auto& entry : fs::directory_iterator(Path(folder))) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".txt")) {
        ++results;
      } else if (name != "copier-cli") {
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
      {"a relative XDG_DATA_HOME does not count", {"XDG_DATA_HOME=data", "HOME=" + home},
       "home/.local/share/copier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult copy = AsNobody(c.environment, Copy());
    EXPECT_EQ(copy.status, 0) << copy.err << copy.out;
    EXPECT_TRUE(HoldsOneResultsFile(c.folder));
    EXPECT_EQ(fs::status(Path(c.folder)).permissions() & fs::perms::all, fs::perms::owner_all);
    const ProgramResult help = AsNobody(c.environment, {"--help"});
    EXPECT_NE(help.out.find("Папка программы (настройки, результаты, журнал ошибок): " + Path(c.folder).string()),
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

TEST_F(ProgramFolderTest, AProgramInAFolderItsUserMayWriteKeepsItsFilesBesideItself) {
  fs::permissions(Path("bin"), fs::perms::all, fs::perm_options::add);
  const ProgramResult copy = AsNobody({"XDG_DATA_HOME=" + Path("data").string()}, Copy());
  EXPECT_EQ(copy.status, 0) << copy.err << copy.out;
  EXPECT_TRUE(HoldsOneResultsFile("bin"));
  EXPECT_TRUE(fs::is_empty(Path("data")));
}

}  // namespace
}  // namespace copier
