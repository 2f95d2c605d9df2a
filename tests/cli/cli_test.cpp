// copier-cli as its users run it: real folder trees with Cyrillic names, job files, Ctrl-C, bad options.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "platform/cp1251.h"
#include "support/cli_folder.h"

namespace copier {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ProgramResult;

class CliTest : public testing::Test, public test::CliFolder {
 protected:
  CliTest() : CliFolder(COPIER_CLI_PATH) {}
  ProgramResult Cli(const std::vector<std::string>& arguments) { return RunCli(arguments); }

  // A small tree: two files of random bytes, one of them a level down, and an empty folder.
  void MakePhotos() {
    Write("Фото/письмо.txt", "привет");
    Write("Фото/2010/снимок.jpg", test::RandomBytes(300000, 1));
    fs::create_directories(root / "Фото/пустая");
  }
};

TEST_F(CliTest, CopyMoveAndDeleteATreeWithCyrillicNames) {
  MakePhotos();
  const std::string photo = Read("Фото/2010/снимок.jpg");
  ProgramResult copy = Cli({"--source", "Фото", "--dest", "Архив"});
  EXPECT_EQ(copy.status, 0) << copy.err;
  EXPECT_NE(copy.out.find("Операция завершена успешно!"), std::string::npos);
  EXPECT_NE(copy.out.find("   снимок.jpg"), std::string::npos);
  EXPECT_EQ(Read("Архив/Фото/2010/снимок.jpg"), photo);
  EXPECT_EQ(Read("Архив/Фото/письмо.txt"), "привет");
  EXPECT_TRUE(fs::is_directory(root / "Архив/Фото/пустая"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "program"), fs::directory_iterator()), 1)
      << "the dated results file";

  ProgramResult move = Cli({"--move", "--source", "Фото", "--dest", "Перенос", "--no-save-results"});
  EXPECT_EQ(move.status, 0) << move.err;
  EXPECT_FALSE(Exists("Фото")) << "the emptied tree goes, its top folder included";
  EXPECT_EQ(Read("Перенос/Фото/2010/снимок.jpg"), photo);
  EXPECT_TRUE(fs::is_directory(root / "Перенос/Фото/пустая"));

  ProgramResult remove = Cli({"--delete", "--source", "Перенос", "--no-save-results"});
  EXPECT_EQ(remove.status, 0) << remove.err;
  EXPECT_FALSE(Exists("Перенос"));
}

TEST_F(CliTest, PatternsDecideWhatGoesFirstAndWhatStays) {
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::set<std::string> copied;
  } cases[] = {
      {"priority files only, by default", {"--priority", "*.jpg", "--forbid", "*.bak"}, {"a.jpg"}},
      {"with the main list", {"--priority", "*.jpg", "--forbid", "*.bak", "--main-list"}, {"a.jpg", "b.txt"}},
      {"no main list and no priority", {"--forbid", "*.bak", "--no-main-list"}, {}},
      {"two patterns", {"--forbid", "*.bak|b*"}, {"a.jpg"}},
      {"size range 1 to 2 MB", {"--min", "1", "--max", "2.0"}, {"b.txt"}},
  };
  Write("src/a.jpg", "a");
  Write("src/b.txt", std::string(1500000, 'b'));
  Write("src/c.bak", "c");
  for (const auto& c : cases) {
    fs::remove_all(root / "dst");
    std::vector<std::string> arguments = {"--source",          "src", "--dest", "dst", "--no-save-results",
                                          "--no-empty-folders"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramResult result = Cli(arguments);
    EXPECT_EQ(result.status, 0) << c.name << result.err;
    std::set<std::string> copied;
    if (Exists("dst/src")) {
      for (const auto& entry : fs::directory_iterator(root / "dst/src"))
        copied.insert(entry.path().filename().string());
    }
    EXPECT_EQ(copied, c.copied) << c.name;
  }
}

TEST_F(CliTest, FlatteningNumberingAndReplacing) {
  Write("src/one/a.txt", "a");
  Write("src/two/b.txt", "b");
  Write("src/007_c.txt", "c");
  EXPECT_EQ(Cli({"--source", "src", "--dest", "flat", "--flatten", "--no-save-results"}).status, 0);
  EXPECT_EQ(Read("flat/a.txt"), "a");
  EXPECT_EQ(Read("flat/b.txt"), "b");

  EXPECT_EQ(Cli({"--source", "src", "--dest", "numbered", "--flatten", "--add-number", "--separator", "-",
                 "--digits", "2", "--no-save-results", "--no-empty-folders"})
                .status,
            0);
  std::set<std::string> prefixes;
  for (const auto& entry : fs::directory_iterator(root / "numbered"))
    prefixes.insert(entry.path().filename().string().substr(0, 3));
  EXPECT_EQ(prefixes, (std::set<std::string>{"00-", "01-", "02-"}));

  EXPECT_EQ(Cli({"--source", "src", "--dest", "plain", "--remove-number", "--no-save-results"}).status, 0);
  EXPECT_EQ(Read("plain/src/c.txt"), "c");

  Write("flat/a.txt", "old");
  const ProgramResult kept = Cli({"--source", "src/one", "--dest", "flat", "--flatten", "--no-save-results"});
  EXPECT_EQ(kept.status, 1) << "an existing file is an error unless replaced";
  EXPECT_NE(kept.out.find("Такие файлы уже существуют:"), std::string::npos);
  EXPECT_EQ(Read("flat/a.txt"), "old");
  EXPECT_EQ(
      Cli({"--source", "src/one", "--dest", "flat", "--flatten", "--replace", "--no-save-results"}).status,
      0);
  EXPECT_EQ(Read("flat/a.txt"), "a");
}

TEST_F(CliTest, AResultsFileReopenedSkipsWhatWasDoneAndRetriesWhatFailed) {
  Write("src/done.txt", "done");
  Write("src/failed.txt", "new");
  Write("dst/src/failed.txt", "old");
  EXPECT_EQ(Cli({"--source", "src", "--dest", "dst", "--results", "results.txt"}).status, 1);
  const std::string results = JobText("results.txt");
  EXPECT_NE(results.find("<Файл путь=\"\\done.txt\" размер=\"4 байта\" инфо=\"+\">"), std::string::npos);
  EXPECT_NE(results.find("<Файл путь=\"\\failed.txt\" размер=\"3 байта\" инфо=\"-\">"), std::string::npos);

  fs::remove(root / "dst/src/done.txt");
  fs::remove(root / "dst/src/failed.txt");
  const ProgramResult again = Cli({"--job", "results.txt", "--no-rescan"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_FALSE(Exists("dst/src/done.txt")) << "a line marked + is skipped";
  EXPECT_EQ(Read("dst/src/failed.txt"), "new") << "a line marked - is tried again";
  EXPECT_EQ(JobText("results.txt"), results) << "a job file is never overwritten by its results";
}

// A job file typed by hand is often UTF-8: with a byte-order mark, or without one but holding Russian
// letters, it is read as UTF-8; one in Windows-1251 as before.
TEST_F(CliTest, AJobFileInUtf8IsReadAsUtf8) {
  Write("Фото/снимок.txt", "снимок");
  const std::string lines = "<Исходная_папка путь=\"" + (root / "Фото").string() + "\">\r\n" +
                            "<Конечная_папка путь=\"" + (root / "Архив").string() + "\">\r\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + lines},
      {"UTF-8 without a mark", lines},
      {"Windows-1251", Cp1251FromUtf8(lines)},
  };
  for (const auto& c : cases) {
    fs::remove_all(root / "Архив");
    Write("job.txt", c.text);
    const ProgramResult result = Cli({"--job", "job.txt"});
    EXPECT_EQ(result.status, 0) << c.name << result.err;
    EXPECT_EQ(Read("Архив/Фото/снимок.txt"), "снимок") << c.name;
  }
}

TEST_F(CliTest, JobFileQuestionsTakeTheirAnswerOrTheirDefault) {
  Write("disk/Фото/a.txt", "a");
  Write("other/Фото/b.txt", "b");
  WriteJob("job.txt",
           {"<Вопрос формулировка=\"Диск с фотографиями\" ответ=\"" + (root / "disk").string() + "\">",
            "<Исходная_папка путь=\"<Диск с фотографиями>\\Фото\">",
            "<Конечная_папка путь=\"" + (root / "dst").string() + "\">"});
  EXPECT_EQ(Cli({"--job", "job.txt"}).status, 0);
  EXPECT_EQ(Read("dst/Фото/a.txt"), "a") << "the default answer";
  const ProgramResult answered =
      Cli({"--job", "job.txt", "--answer", "Диск с фотографиями=" + (root / "other").string()});
  EXPECT_EQ(answered.status, 0) << answered.err;
  EXPECT_EQ(Read("dst/Фото/b.txt"), "b");

  // Without a new scan only the lines the file holds are handled: here none.
  fs::remove_all(root / "dst");
  EXPECT_EQ(Cli({"--job", "job.txt", "--no-rescan"}).status, 0);
  EXPECT_FALSE(Exists("dst/Фото/a.txt"));
}

TEST_F(CliTest, CtrlCInTheMiddleOfALargeFileCancels) {
  Write("src/large.bin", test::RandomBytes(2000000, 2));
  for (const bool keep : {false, true}) {
    fs::remove_all(root / "dst");
    // One byte a chunk: the file takes seconds, long enough to be interrupted.
    std::vector<std::string> arguments = {"--source", "src", "--dest",           "dst",
                                          "--chunk",  "1",   "--no-save-results"};
    if (keep) arguments.push_back("--keep-partial");
    const auto program = StartCli(arguments);
    WaitUntilWritten("dst/src/large.bin");
    program->Signal(SIGINT);
    const ProgramResult result = program->Wait();
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.out.find("Операция отменена пользователем!"), std::string::npos);
    EXPECT_EQ(Exists("dst/src/large.bin"), keep);
    if (keep) {
      EXPECT_LT(fs::file_size(root / "dst/src/large.bin"), 2000000u);
    }
    EXPECT_EQ(fs::file_size(root / "src/large.bin"), 2000000u);
  }
}

// A second Ctrl-C closes the program before another tick; the partly written file still goes, unless kept,
// since a later run would skip it as an existing copy. The long slice holds the interrupts until the tick
// ends, so the two arrive as two and are seen together.
TEST_F(CliTest, ASecondCtrlCClosesAtOnceAndStillDeletesThePartlyWrittenFile) {
  Write("src/large.bin", test::RandomBytes(20000000, 3));
  for (const bool keep : {false, true}) {
    fs::remove_all(root / "dst");
    std::vector<std::string> arguments = {"--source",   "src",  "--dest",           "dst", "--chunk", "1",
                                          "--interval", "3000", "--no-save-results"};
    if (keep) arguments.push_back("--keep-partial");
    const auto program = StartCli(arguments);
    WaitUntilWritten("dst/src/large.bin");
    program->Signal(SIGINT);
    std::this_thread::sleep_for(100ms);
    program->Signal(SIGINT);
    const ProgramResult result = program->Wait();
    EXPECT_EQ(result.status, 2) << keep << result.err;
    EXPECT_EQ(result.out.find("Операция отменена пользователем!"), std::string::npos) << "closed at once";
    EXPECT_EQ(Exists("dst/src/large.bin"), keep);
    EXPECT_EQ(fs::file_size(root / "src/large.bin"), 20000000u);
  }
}

TEST_F(CliTest, ARefusedStartSaysWhyAndABadCommandLineShowsTheUsage) {
  Write("src/a.txt", "a");
  WriteJob("job.txt", {"<Исходная_папка путь=\"" + (root / "src").string() + "\">",
                       "<Конечная_папка путь=\"" + (root / "dst").string() + "\">"});
  fs::create_symlink("job.txt", root / "link.txt");
  Write("no-source.txt", "<Source path=\"src\">\r\n");
  const std::string job = Read("job.txt");
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } cases[] = {
      {{"--source", "missing", "--dest", "dst"}, 3, "Неверно указана исходная папка: "},
      {{"--source", "src"}, 3, "Выберите конечную папку:"},
      {{"--source", "src", "--dest", "D:\\Архив"}, 3, "Неверно указана конечная папка: "},
      {{"--source", "src", "--dest", "dst", "--chunk", "0"}, 3, "Неверно указано количество байт"},
      {{"--job", "missing.txt"}, 3, "Невозможно прочитать файл: "},
      {{"--job", "no-source.txt"}, 3, "В файле нет ни одной исходной папки: "},
      {{"--job", "job.txt", "--results", "./job.txt"}, 3, "Результаты нельзя записать поверх файла задания"},
      {{"--job", "job.txt", "--results", "link.txt"}, 3, "Результаты нельзя записать поверх файла задания"},
      {{"--source", "src", "--dest", "dst", "--bogus"}, 64, "неизвестный параметр: --bogus"},
      {{"--source", "src", "--interval", "fast"}, 64, "должно быть целым числом"},
      {{"--job", "a.txt", "--source", "src"}, 64, "--job не сочетается"},
  };
  for (const auto& c : cases) {
    const ProgramResult result = Cli(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    if (c.status == 64) {
      EXPECT_NE(result.err.find("Использование:"), std::string::npos);
    }
  }
  EXPECT_FALSE(Exists("dst"));
  EXPECT_EQ(Read("job.txt"), job) << "the job file is never overwritten by its results";
  const ProgramResult help = Cli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Код выхода"), std::string::npos);
}

}  // namespace
}  // namespace copier
