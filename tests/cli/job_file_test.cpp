// Job files as users write them by hand, with questions whose placeholders stand in the folders' paths,
// and as the program writes them, run again and rescanned.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_folder.h"

namespace copier {
namespace {

namespace fs = std::filesystem;
using test::ProgramResult;

class JobFileTest : public testing::Test, public test::CliFolder {
 protected:
  JobFileTest() : CliFolder(COPIER_CLI_PATH) {}

  std::string Question(const std::string& wording, const std::string& answer) const {
    return "<Вопрос формулировка=\"" + wording + "\" ответ=\"" + answer + "\">";
  }
  std::string Source(const std::string& path) const { return "<Исходная_папка путь=\"" + path + "\">"; }
  std::string Destination() const { return "<Конечная_папка путь=\"" + Path("dst").string() + "\">"; }
};

// What the placeholders of a job file's source folder come to: the folder the run copies, or one that is
// not there, which is refused before anything is done, as --source of that folder is.
TEST_F(JobFileTest, ASourceFolderIsWhatItsPlaceholdersComeToOrTheRunIsRefused) {
  for (const std::string folder : {"data/bc/", "chain/bc/bc/"}) {
    Write(folder + "f.txt", "f");
    Write(folder + "x/g.txt", "g");
  }
  const std::string data = Path("data").string();
  const std::string chain = Path("chain").string();
  const struct {
    const char* name;
    std::vector<std::string> questions;
    std::string source;
    int status;
  } cases[] = {
      // A wording that begins like a tag name leaves the source line a source line.
      {"a wording that begins with a tag name",
       {Question("Папка с исходными данными", data)},
       "<Папка с исходными данными>/bc",
       0},
      {"a wording that begins with the file tag",
       {Question("Файл с данными", data)},
       "<Файл с данными>/bc",
       0},
      // An answer's placeholder is put in also when the path held it before.
      {"a placeholder whose answer is one put in before",
       {Question("корень", chain), Question("имя", "bc"), Question("папка", "<имя>")},
       "<корень>/<имя>/<папка>",
       0},
      {"answers that are each other's placeholders", {Question("a", "<b>"), Question("b", "<a>")}, "<a>", 3},
      {"a folder on a disk not mounted", {}, Path("not-mounted/photos").string(), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Path("dst"));
    std::vector<std::string> lines = c.questions;
    lines.push_back(Source(c.source));
    lines.push_back(Destination());
    WriteJob("job.txt", lines);
    for (const std::string mode : {"--copy", "--move", "--delete"}) {
      if (c.status == 0 && mode != "--copy") continue;
      const ProgramResult run = RunCli({"--job", "job.txt", mode});
      EXPECT_EQ(run.status, c.status) << mode << "\n" << run.out << run.err;
      if (c.status == 0) {
        EXPECT_NE(run.out.find("Операция завершена успешно!"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Не созданы папки"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Количество обработанных файлов: 2 / 2\n"), std::string::npos)
            << "the source line is no file line\n"
            << run.out;
        EXPECT_EQ(Read("dst/bc/f.txt"), "f");
        EXPECT_EQ(Read("dst/bc/x/g.txt"), "g");
      } else {
        EXPECT_NE(run.err.find("Неверно указана исходная папка: "), std::string::npos) << run.err;
        EXPECT_FALSE(Exists("dst"));
      }
    }
  }
  EXPECT_EQ(Read("data/bc/f.txt"), "f") << "no refused move or delete touched a file";
}

// A new file found by a rescan belongs to its own folder's lines, wherever that folder's lines stand.
TEST_F(JobFileTest, ARescanPutsANewFileAmongItsOwnFoldersLines) {
  Write("src/A/x.txt", "x");
  Write("src/B/y.txt", "y");
  ASSERT_EQ(RunCli({"--source", "src", "--dest", "first", "--results", "first.txt"}).status, 0);
  Write("src/A/new.txt", "new");
  fs::remove_all(Path("first/src/A"));  // x.txt is done: new.txt alone needs its folder made

  const ProgramResult rescan = RunCli({"--job", "first.txt", "--copy", "--results", "second.txt"});
  EXPECT_EQ(rescan.status, 0) << rescan.err;
  EXPECT_EQ(Read("first/src/A/new.txt"), "new");
  const std::string results = JobText("second.txt");
  const std::size_t new_file = results.find("<Файл путь=\"\\A\\new.txt\"");
  ASSERT_NE(new_file, std::string::npos) << results;
  EXPECT_LT(results.find("<Папка путь=\"\\A\">"), new_file) << results;
  EXPECT_LT(new_file, results.find("<Папка путь=\"\\B\">")) << results;
  EXPECT_NE(rescan.out.find("Создание папок:\n   /A\n"), std::string::npos) << rescan.out;
  EXPECT_EQ(rescan.out.find("   /B"), std::string::npos) << "no folder of B is made for it\n" << rescan.out;
}

}  // namespace
}  // namespace copier
