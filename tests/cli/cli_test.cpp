// copier-cli as its users run it: real folder trees with Cyrillic names, job files, Ctrl-C, bad options.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include "platform/cp1251.h"
#include "support/cli_folder.h"
#include "support/fault_injection.h"

namespace copier {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ProgramResult;

// The fixture takes root, Path, Write, Read, Exists, JobText, WriteJob, RunCli and StartCli from
// CliFolder, which is given the path of the copier-cli executable.
class CliTest : public testing::Test, public test::CliFolder {
 protected:
  CliTest() : CliFolder(COPIER_CLI_PATH) {}
  // Arguments go through unchanged, so a test that wants no results file must pass
  // --no-save-results itself, and the first run of the next test relies on one being written.
  ProgramResult Cli(const std::vector<std::string>& arguments) { return RunCli(arguments); }

  // A small tree: two files of random bytes, one of them a level down, and an empty folder.
  void MakePhotos() {
    // "привет" is six Cyrillic letters of two UTF-8 bytes each, so письмо.txt is 12 bytes; later
    // totals add it to the 300000 bytes of снимок.jpg.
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
  // Only this first run leaves out --no-save-results, so the program folder must hold exactly one
  // entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "program"), fs::directory_iterator()), 1)
      << "the dated results file";

  ProgramResult move = Cli({"--move", "--source", "Фото", "--dest", "Перенос", "--no-save-results"});
  EXPECT_EQ(move.status, 0) << move.err;
  EXPECT_FALSE(Exists("Фото")) << "the emptied tree goes, its top folder included";
  EXPECT_EQ(Read("Перенос/Фото/2010/снимок.jpg"), photo);
  // The empty folder survives the move: it is made at the destination though it held no files.
  EXPECT_TRUE(fs::is_directory(root / "Перенос/Фото/пустая"));

  ProgramResult remove = Cli({"--delete", "--source", "Перенос", "--no-save-results"});
  EXPECT_EQ(remove.status, 0) << remove.err;
  EXPECT_FALSE(Exists("Перенос"));
}

// Each case copies the same three files into a fresh dst and compares the set of names that
// arrived there.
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
  // 1,500,000 bytes lies between 1 and 2 whether a megabyte is 10^6 bytes (1.5) or 2^20 (about
  // 1.43), while the one-byte files fall below 1.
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
    // When a case copies nothing, dst/src may be missing; the set then stays empty and must equal
    // {}.
    if (Exists("dst/src")) {
      for (const auto& entry : fs::directory_iterator(root / "dst/src"))
        copied.insert(entry.path().filename().string());
    }
    // For instance "*.bak|b*" forbids c.bak by its first pattern and b.txt by its second, leaving
    // only a.jpg.
    EXPECT_EQ(copied, c.copied) << c.name;
  }
}

TEST_F(CliTest, FlatteningNumberingAndReplacing) {
  Write("src/one/a.txt", "a");
  Write("src/two/b.txt", "b");
  Write("src/007_c.txt", "c");
  // --flatten drops the folder structure, src included: files from both subfolders land directly
  // in flat.
  EXPECT_EQ(Cli({"--source", "src", "--dest", "flat", "--flatten", "--no-save-results"}).status, 0);
  EXPECT_EQ(Read("flat/a.txt"), "a");
  EXPECT_EQ(Read("flat/b.txt"), "b");

  // Three files are numbered with two digits and "-"; only the first three characters of each name
  // are compared, so the numbers 00 to 02 are fixed but not which file gets which.
  EXPECT_EQ(Cli({"--source", "src", "--dest", "numbered", "--flatten", "--add-number", "--separator", "-",
                 "--digits", "2", "--no-save-results", "--no-empty-folders"})
                .status,
            0);
  std::set<std::string> prefixes;
  for (const auto& entry : fs::directory_iterator(root / "numbered"))
    prefixes.insert(entry.path().filename().string().substr(0, 3));
  EXPECT_EQ(prefixes, (std::set<std::string>{"00-", "01-", "02-"}));

  // --remove-number strips the leading "007_" from 007_c.txt; without --flatten the copy still
  // sits under src.
  EXPECT_EQ(Cli({"--source", "src", "--dest", "plain", "--remove-number", "--no-save-results"}).status, 0);
  EXPECT_EQ(Read("plain/src/c.txt"), "c");

  Write("flat/a.txt", "old");
  const ProgramResult kept = Cli({"--source", "src/one", "--dest", "flat", "--flatten", "--no-save-results"});
  // The existing flat/a.txt holding "old" is left as it was; the next run, with --replace,
  // overwrites it.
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
  // Status 1 because dst/src/failed.txt is already there: failed.txt fails while done.txt is
  // copied, and both are recorded in results.txt.
  EXPECT_EQ(Cli({"--source", "src", "--dest", "dst", "--results", "results.txt"}).status, 1);
  const std::string results = JobText("results.txt");
  // A file's line holds its path below the source with a leading backslash, its size in words, and
  // инфо "+" for done or "-" for failed.
  EXPECT_NE(results.find("<Файл путь=\"\\done.txt\" размер=\"4 байта\" инфо=\"+\">"), std::string::npos);
  EXPECT_NE(results.find("<Файл путь=\"\\failed.txt\" размер=\"3 байта\" инфо=\"-\">"), std::string::npos);

  // Both targets are removed, so what reappears is decided only by the marks in results.txt.
  fs::remove(root / "dst/src/done.txt");
  fs::remove(root / "dst/src/failed.txt");
  const ProgramResult again = Cli({"--job", "results.txt", "--copy", "--no-rescan"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_FALSE(Exists("dst/src/done.txt")) << "a line marked + is skipped";
  EXPECT_EQ(Read("dst/src/failed.txt"), "new") << "a line marked - is tried again";
  EXPECT_EQ(JobText("results.txt"), results) << "a job file is never overwritten by its results";
}

// A job file typed by hand is often UTF-8: with a byte-order mark, or without one but holding Russian
// letters, it is read as UTF-8; one in Windows-1251 as before.
TEST_F(CliTest, AJobFileInUtf8IsReadAsUtf8) {
  Write("Фото/снимок.txt", "снимок");
  // The job holds only a source and a destination folder, each line ending in CR LF; without
  // --no-rescan the source is scanned, so its file is copied.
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
  // The same lines go in three encodings; each must reach the same Cyrillic folder and file names,
  // which only a reading in the right encoding yields.
  for (const auto& c : cases) {
    fs::remove_all(root / "Архив");
    Write("job.txt", c.text);
    const ProgramResult result = Cli({"--job", "job.txt", "--copy"});
    EXPECT_EQ(result.status, 0) << c.name << result.err;
    EXPECT_EQ(Read("Архив/Фото/снимок.txt"), "снимок") << c.name;
  }
}

TEST_F(CliTest, JobFileQuestionsTakeTheirAnswerOrTheirDefault) {
  Write("disk/Фото/a.txt", "a");
  Write("other/Фото/b.txt", "b");
  // <Диск с фотографиями> in the source path is replaced by the answer to the question of that
  // wording: its ответ by default, or what --answer gives.
  WriteJob("job.txt",
           {"<Вопрос формулировка=\"Диск с фотографиями\" ответ=\"" + (root / "disk").string() + "\">",
            "<Исходная_папка путь=\"<Диск с фотографиями>/Фото\">",
            "<Конечная_папка путь=\"" + (root / "dst").string() + "\">"});
  EXPECT_EQ(Cli({"--job", "job.txt", "--copy"}).status, 0);
  EXPECT_EQ(Read("dst/Фото/a.txt"), "a") << "the default answer";
  // --answer takes "wording=value"; here it points the source at other, whose Фото holds b.txt.
  const ProgramResult answered =
      Cli({"--job", "job.txt", "--copy", "--answer", "Диск с фотографиями=" + (root / "other").string()});
  EXPECT_EQ(answered.status, 0) << answered.err;
  EXPECT_EQ(Read("dst/Фото/b.txt"), "b");

  // Without a new scan only the lines the file holds are handled: here none.
  fs::remove_all(root / "dst");
  // Status 0 although nothing is handled: an empty set of lines is no failure.
  EXPECT_EQ(Cli({"--job", "job.txt", "--copy", "--no-rescan"}).status, 0);
  EXPECT_FALSE(Exists("dst/Фото/a.txt"));
}

TEST_F(CliTest, CtrlCInTheMiddleOfALargeFileCancels) {
  Write("src/large.bin", test::RandomBytes(2000000, 2));
  // Made once before the loop and living to the end of the test, so both runs get the slowed file.
  const test::FaultInjection slow(test::SlowTransferOf(Path("src/large.bin")));
  for (const bool keep : {false, true}) {
    fs::remove_all(root / "dst");
    // One byte a chunk: the file takes seconds, long enough to be interrupted.
    std::vector<std::string> arguments = {"--source", "src", "--dest",           "dst",
                                          "--chunk",  "1",   "--no-save-results"};
    if (keep) arguments.push_back("--keep-partial");
    const auto program = StartCli(arguments);
    // The signal goes only once WaitUntilUnderWay returns for dst/src, so it interrupts the copy
    // and not the start-up.
    WaitUntilUnderWay("dst/src");
    program->Signal(SIGINT);
    const ProgramResult result = program->Wait();
    // Status 2 marks a run cancelled by the user, with or without --keep-partial.
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.out.find("Операция отменена пользователем!"), std::string::npos);
    // The partly written target stays only with --keep-partial, and must then be shorter than the
    // 2,000,000-byte source.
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
  // Ten times the size of the previous test's file, so together with --interval 3000 the copy is
  // still running when both signals arrive.
  Write("src/large.bin", test::RandomBytes(20000000, 3));
  const test::FaultInjection slow(test::SlowTransferOf(Path("src/large.bin")));
  for (const bool keep : {false, true}) {
    fs::remove_all(root / "dst");
    std::vector<std::string> arguments = {"--source",   "src",  "--dest",           "dst", "--chunk", "1",
                                          "--interval", "3000", "--no-save-results"};
    if (keep) arguments.push_back("--keep-partial");
    const auto program = StartCli(arguments);
    WaitUntilUnderWay("dst/src");
    program->Signal(SIGINT);
    std::this_thread::sleep_for(100ms);
    program->Signal(SIGINT);
    const ProgramResult result = program->Wait();
    EXPECT_EQ(result.status, 2) << keep << result.err;
    // The cancellation message of the previous test must be absent: the second signal ends the
    // program before that summary.
    EXPECT_EQ(result.out.find("Операция отменена пользователем!"), std::string::npos) << "closed at once";
    EXPECT_EQ(Exists("dst/src/large.bin"), keep);
    EXPECT_EQ(fs::file_size(root / "src/large.bin"), 20000000u);
  }
}

TEST_F(CliTest, ARefusedStartSaysWhyAndABadCommandLineShowsTheUsage) {
  Write("src/a.txt", "a");
  WriteJob("job.txt", {"<Исходная_папка путь=\"" + (root / "src").string() + "\">",
                       "<Конечная_папка путь=\"" + (root / "dst").string() + "\">"});
  // link.txt and hard.txt reach job.txt by a symbolic and a hard link; the cases below expect both
  // to be refused as results files.
  fs::create_symlink("job.txt", root / "link.txt");
  fs::create_hard_link(root / "job.txt", root / "hard.txt");
  // This line is tagged Source rather than Исходная_папка, and the run is expected to find no
  // source folder in the file.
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
      {{"--job", "missing.txt", "--copy"}, 3, "Невозможно прочитать файл: "},
      {{"--job", "no-source.txt", "--copy"}, 3, "В файле нет ни одной исходной папки: "},
      {{"--job", "job.txt", "--copy", "--results", "./job.txt"},
       64,
       "результаты нельзя записать поверх файла задания"},
      {{"--job", "job.txt", "--copy", "--results", "hard.txt"},
       3,
       "Результаты нельзя записать поверх файла задания"},
      {{"--job", "job.txt", "--copy", "--results", "link.txt"},
       3,
       "Результаты нельзя записать поверх файла задания"},
      {{"--source", "src", "--dest", "dst", "--bogus"}, 64, "неизвестный параметр: --bogus"},
      {{"--source", "src", "--interval", "fast"}, 64, "должно быть целым числом"},
      {{"--job", "a.txt", "--source", "src"}, 64, "--job не сочетается"},
      {{"--source", "src", "--dest", "dst", "--copy", "--delete"}, 64, "задайте одну операцию"},
      {{"--source", "src", "--delete", "--delete"}, 64, "задайте одну операцию"},
      {{"--job", "a.txt"}, 64, "с --job укажите операцию"},
  };
  // Status 3 is a refused start, with its reason on standard error; 64 is a bad command line and
  // must also print the usage. "./job.txt" as the results file is caught as 64, while hard.txt and
  // link.txt, which reach the same file by a link, are refused with 3.
  for (const auto& c : cases) {
    const ProgramResult result = Cli(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    if (c.status == 64) {
      EXPECT_NE(result.err.find("Использование:"), std::string::npos);
    }
  }
  // No refused run may have done anything: no dst, the job file unchanged, and src/a.txt still
  // present though two cases asked for --delete.
  EXPECT_FALSE(Exists("dst"));
  EXPECT_EQ(Read("job.txt"), job) << "the job file is never overwritten by its results";
  EXPECT_TRUE(Exists("src/a.txt")) << "no delete ran";
  // Both help spellings exit 0 and print the text to standard output, including its section on
  // exit codes.
  for (const std::string option : {"--help", "-h"}) {
    const ProgramResult help = Cli({option});
    EXPECT_EQ(help.status, 0) << option;
    EXPECT_NE(help.out.find("Код выхода"), std::string::npos) << option;
  }
  for (const std::string option : {"--version", "-V"}) {
    const ProgramResult version = Cli({option});
    EXPECT_EQ(version.status, 0) << option;
    EXPECT_TRUE(version.out.starts_with("copier-cli ")) << option;
  }
}

// The progress lines drawn on a terminal of the given width: the run goes through `script`, which gives
// it one, at one byte a chunk so that a line is drawn.
std::vector<std::string> ProgressLines(const test::CliFolder& folder, int columns) {
  // stty sets the width of the terminal that script provides. Standard output goes to /dev/null,
  // so what script captures is what the program wrote to the terminal by standard error, the
  // progress lines included.
  const std::string command = "stty cols " + std::to_string(columns) + "; " + COPIER_CLI_PATH +
                              " --program-folder program --source src --dest dst --no-save-results --chunk 1"
                              " >/dev/null";
  const ProgramResult run = test::RunProgram("/usr/bin/script", {"-qc", command, "/dev/null"}, folder.root);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each redraw starts with CR and ESC [K, which erases to the end of the line; those 4 bytes are
  // skipped before the text is taken.
  while ((start = run.out.find("\r\x1b[K", start)) != std::string::npos) {
    start += 4;
    // A drawn line runs to the next CR or LF; if neither follows, end is npos and substr takes the
    // rest.
    const std::size_t end = run.out.find_first_of("\r\n", start);
    // Only segments that start with the bar's "[" or hold a "%" before their end are kept; a "%"
    // that is not found gives npos, which is never below end.
    if (run.out.compare(start, 1, "[") == 0 || run.out.find('%', start) < end)
      lines.push_back(run.out.substr(start, end - start));
  }
  return lines;
}

// Counts code points by counting every byte that is not a UTF-8 continuation byte (10xxxxxx):
// "медленный" is 18 bytes and counts as 9.
std::size_t Characters(const std::string& utf8) {
  return static_cast<std::size_t>(std::count_if(
      utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

TEST_F(CliTest, TheProgressLineKeepsItsMostUsefulFieldsOnANarrowTerminal) {
  Write("src/медленный.bin", test::RandomBytes(300000, 4));
  const test::FaultInjection slow(test::SlowTransferOf(Path("src/медленный.bin")));
  for (const int columns : {50, 200}) {
    fs::remove_all(root / "dst");
    const std::vector<std::string> lines = ProgressLines(*this, columns);
    ASSERT_FALSE(lines.empty()) << columns << " columns: no progress line was drawn";
    for (const std::string& line : lines) {
      // Every line stays at least one column short of the width, for example at most 49 characters
      // on 50 columns.
      EXPECT_LT(Characters(line), static_cast<std::size_t>(columns)) << line;
      EXPECT_NE(line.find("%"), std::string::npos) << line;
    }
    const std::string& last = lines.back();
    // On 50 columns the file name and the bar give way, while the remaining time and the
    // percentage stay; on 200 columns all of them show, the bar first.
    EXPECT_NE(last.find("осталось"), std::string::npos) << columns << ": " << last;
    EXPECT_EQ(last.find("медленный.bin") != std::string::npos, columns == 200) << last;
    EXPECT_EQ(last.starts_with("["), columns == 200) << "the bar goes first: " << last;
  }
}

// Every file and folder below a root with its contents and modification time.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string state = std::to_string(entry.last_write_time().time_since_epoch().count());
    if (entry.is_regular_file()) {
      std::ifstream file(entry.path(), std::ios::binary);
      state += ":" + std::string(std::istreambuf_iterator<char>(file), {});
    }
    entries[fs::relative(entry.path(), root).string()] = state;
  }
  return entries;
}

TEST_F(CliTest, ADryRunShowsTheListsAndTotalsAndChangesNothing) {
  MakePhotos();
  Write("Фото/копия.bak", "bak");
  Write("Архив/Фото/письмо.txt", "старое");
  fs::create_directories(root / "program");
  // Taken once and compared after each of the three modes, so every mode is checked against the
  // same starting state.
  const auto before = Snapshot(root);
  for (const std::string mode : {"--copy", "--move", "--delete"}) {
    const ProgramResult run =
        Cli({"--source", "Фото", "--dest", "Архив", mode, "--dry-run", "--forbid", "*.bak", "--replace"});
    EXPECT_EQ(run.status, 0) << mode << run.err;
    // 300,000 plus 12 bytes make 300,012, which in units of 1024 is 292.98046875, printed to three
    // decimals with a comma: 292,980.
    EXPECT_NE(run.out.find("Основной список (2 файла, 292,980 Кбайт):"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("   /2010/снимок.jpg: 300000 байт\n"), std::string::npos) << run.out;
    // копия.bak, 3 bytes, is listed apart with the reason it is left out, the *.bak that --forbid
    // names.
    EXPECT_NE(run.out.find("Не обрабатываются (1 файл, 3 байт):"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("   /копия.bak: 3 байта (файл запрещен)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Будет обработано: 2 файла, 292,980 Кбайт."), std::string::npos) << run.out;
    // No operation message of any kind appears, since a dry run performs none.
    EXPECT_EQ(run.out.find("Операция"), std::string::npos) << "nothing ran to be reported";
    EXPECT_EQ(Snapshot(root), before) << mode << ": not a byte, folder or results file more or less";
  }
}

TEST_F(CliTest, WithoutTheMainListTheClosingSummarySaysWhatWasLeft) {
  MakePhotos();
  // With *.jpg as priority and no --main-list only снимок.jpg is copied; письмо.txt, 12 bytes, is
  // what the summary reports as left.
  const ProgramResult run = Cli({"--source", "Фото", "--dest", "Архив", "--priority", "*.jpg"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Exists("Архив/Фото/2010/снимок.jpg"));
  EXPECT_FALSE(Exists("Архив/Фото/письмо.txt"));
  EXPECT_NE(run.out.find("Основной список не выполнялся: 1 файл, 12 байт не обработаны"), std::string::npos)
      << run.out;
  const ProgramResult all = Cli({"--source", "Фото", "--dest", "Все", "--priority", "*.jpg", "--main-list"});
  EXPECT_EQ(all.out.find("Основной список не выполнялся"), std::string::npos);
  EXPECT_EQ(all.out.find("Не обрабатывались"), std::string::npos) << "nothing was left out";
}

// A file the patterns or the size range leave out is named in the review window; a terminal has none, so
// the files left out are counted at the end, with the failures, quiet or not. Without --max no file is too
// large, as with cp: a script that copies a tree never loses its large videos unasked.
TEST_F(CliTest, NoFileIsTooLargeUnlessAskedAndTheFilesLeftOutAreCountedEvenWhenQuiet) {
  MakePhotos();
  Write("Фото/копия.bak", "bak");
  { std::ofstream video(Path("Фото/видео.mkv")); }
  // 2100 << 20 bytes is 2100 MiB, and 2100 / 1024 = 2.0507…, the 2,051 in the expected messages.
  fs::resize_file(Path("Фото/видео.mkv"), std::uintmax_t{2100} << 20);  // a hole: copied in no time
  const struct {
    const char* name;
    std::vector<std::string> options;
    bool video_copied;
    std::string told;  // on standard error
  } cases[] = {
      {"no bound", {"--quiet"}, true, ""},
      {"--max 2000, quiet", {"--max", "2000", "--quiet"}, false, "Не обрабатывались: 1 файл, 2,051 Гбайт"},
      {"--forbid and --max",
       {"--forbid", "*.bak", "--max", "0.1"},
       false,
       "Не обрабатывались: 3 файла, 2,051 Гбайт (--forbid, --min, --max; список: --dry-run).\n"},
  };
  // With --max 2000 the 2100 MiB video is over the bound. With --max 0.1 and *.bak forbidden,
  // three files stay out: копия.bak, the video, and снимок.jpg, whose 300,000 bytes exceed 0.1 MB.
  // Together they still round to 2,051 GiB, and письмо.txt is copied.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Path("Архив"));
    std::vector<std::string> arguments = {"--source", "Фото", "--dest", "Архив", "--no-save-results"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramResult run = Cli(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Exists("Архив/Фото/видео.mkv"), c.video_copied);
    if (c.video_copied) {
      EXPECT_EQ(fs::file_size(Path("Архив/Фото/видео.mkv")), std::uintmax_t{2100} << 20);
    }
    // When a count is expected it opens standard error at offset 0; otherwise it is absent. It
    // must never reach standard output.
    EXPECT_EQ(run.err.find("Не обрабатывались"), c.told.empty() ? std::string::npos : 0) << run.err;
    EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("Не обрабатывались"), std::string::npos) << run.out;
  }
}

// The bound of the size range in the verdict of a file out of range, which job and results files keep:
// every digit the typed number has, and never an exponent.
TEST_F(CliTest, TheSizeRangeIsWrittenWithEveryDigitItNeeds) {
  // a.txt's 2 bytes fall outside every range: below a minimum of 0.1234567 or 1 MB, and above a
  // maximum of 0.0000001 MB, a fraction of a byte.
  Write("src/a.txt", "aa");
  const struct {
    std::vector<std::string> options;
    std::string range;
  } cases[] = {
      {{"--min", "0.1234567", "--max", "1000000"}, "от 0,1234567 до 1000000 Мбайт"},
      {{"--max", "0,0000001"}, "от 0 до 0,0000001 Мбайт"},
      {{"--min", "1"}, "от 1 до 8796093022208 Мбайт"},  // no upper bound: the largest size a file can have
  };
  for (const auto& c : cases) {
    // 8796093022208 is 2^43, so with megabytes of 2^20 bytes that bound is 2^63 bytes; "0,0000001"
    // shows a comma is taken as the decimal separator on input.
    const std::string verdict = "размер файла вне диапазона " + c.range;
    std::vector<std::string> arguments = {"--source", "src", "--dest", "dst"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    std::vector<std::string> dry = arguments;
    dry.push_back("--dry-run");
    const ProgramResult listed = Cli(dry);
    EXPECT_NE(listed.out.find("   /a.txt: 2 байта (" + verdict + ")\n"), std::string::npos) << listed.out;
    // The same options then run for real with a results file, whose инфо attribute must carry the
    // very verdict the dry run printed.
    arguments.insert(arguments.end(), {"--results", "r.txt"});
    EXPECT_EQ(Cli(arguments).status, 0);
    EXPECT_NE(JobText("r.txt").find("инфо=\"" + verdict + "\">"), std::string::npos) << JobText("r.txt");
  }
}

// "." and ".." are resolved before the folder's name is taken, so the copy of the current folder goes
// under its own name; a ".." leads where the system takes it, to the parent of a link's folder.
TEST_F(CliTest, AFolderNamedWithDotsIsCopiedUnderItsOwnName) {
  Write("work/a.txt", "a");
  fs::create_directories(Path("work/sub"));
  Write("other/inner/b.txt", "b");
  // work/linked points at other/inner, so linked/.. resolves through the link to other, and that
  // case copies a folder named other.
  fs::create_directory_symlink("../other/inner", Path("work/linked"));
  const struct {
    std::string source;
    std::string copied;
  } cases[] = {
      {".", "dst/work/a.txt"},
      {"./", "dst/work/a.txt"},
      {"sub/..", "dst/work/a.txt"},
      {"sub/../.", "dst/work/a.txt"},
      {"../work", "dst/work/a.txt"},
      {Path("work/.").string(), "dst/work/a.txt"},
      {"linked/..", "dst/other/inner/b.txt"},
  };
  for (const auto& c : cases) {
    fs::remove_all(Path("dst"));
    // Run directly rather than through Cli so that the working directory is work: "." names work,
    // and "../dst" is root/dst.
    const ProgramResult run = test::RunProgram(COPIER_CLI_PATH,
                                               {"--program-folder", Path("program").string(), "--source",
                                                c.source, "--dest", "../dst", "--no-save-results"},
                                               Path("work"));
    EXPECT_EQ(run.status, 0) << c.source << "\n" << run.out << run.err;
    EXPECT_TRUE(Exists(c.copied)) << c.source;
  }
}

TEST_F(CliTest, SkipIdenticalTakesATargetOfTheSameSizeAndTimeAsDone) {
  MakePhotos();
  fs::create_symlink("письмо.txt", root / "Фото/ссылка");  // a link of the same text is its own copy
  ASSERT_EQ(Cli({"--source", "Фото", "--dest", "Архив", "--no-save-results"}).status, 0);
  // Until copies keep their times, the targets get their sources' times as a finished copy has them.
  for (const std::string file : {"письмо.txt", "2010/снимок.jpg"})
    fs::last_write_time(root / "Архив/Фото" / file, fs::last_write_time(root / "Фото" / file));

  const ProgramResult plain = Cli({"--source", "Фото", "--dest", "Архив", "--no-save-results"});
  EXPECT_EQ(plain.status, 1) << "without the option an existing file is an error";

  const ProgramResult again =
      Cli({"--source", "Фото", "--dest", "Архив", "--skip-identical", "--results", "r.txt"});
  EXPECT_EQ(again.status, 0) << again.err;
  // All three count as processed, the link included, in this order, and the results file marks
  // письмо.txt done with "+".
  EXPECT_NE(again.out.find("Обработаны файлы:\n   письмо.txt\n   ссылка\n   снимок.jpg\n"), std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find("Количество обработанных файлов: 3 / 3"), std::string::npos) << again.out;
  EXPECT_NE(JobText("r.txt").find("<Файл путь=\"\\письмо.txt\" размер=\"12 байт\" инфо=\"+\">"),
            std::string::npos);

  // A target that differs in size or time is no copy of the source: an error, or replaced with --replace.
  fs::remove(root / "Фото/ссылка");
  // "пока" is 8 bytes against the target's 12, a difference in size; снимок.jpg's target gets the
  // current time, a difference in time.
  Write("Фото/письмо.txt", "пока");
  fs::last_write_time(root / "Архив/Фото/2010/снимок.jpg", fs::file_time_type::clock::now());
  const ProgramResult changed =
      Cli({"--source", "Фото", "--dest", "Архив", "--skip-identical", "--no-save-results"});
  EXPECT_EQ(changed.status, 1);
  EXPECT_NE(changed.out.find("Такие файлы уже существуют:\n   письмо.txt\n   снимок.jpg\n"),
            std::string::npos)
      << changed.out;
  const ProgramResult replaced =
      Cli({"--source", "Фото", "--dest", "Архив", "--skip-identical", "--replace", "--no-save-results"});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(Read("Архив/Фото/письмо.txt"), "пока");
}

// A re-run after an interrupted copy finds the first name of a hard-linked file in place: its other names
// become names of that copy, as they would have in one run.
TEST_F(CliTest, ATargetSkippedAsIdenticalIsTheFirstCopyOfItsHardLinks) {
  for (const std::string mode : {"--copy", "--move"}) {
    fs::remove_all(root / "src");
    fs::remove_all(root / "dst");
    // a and b are one file under two names. dst/src/a already has the same bytes and time, so it
    // is skipped as identical. b must then become a second name of that target, with a link count
    // of 2, rather than a fresh copy.
    Write("src/a", "shared");
    Write("src/c", "single");
    fs::create_hard_link(root / "src/a", root / "src/b");
    Write("dst/src/a", "shared");
    fs::last_write_time(root / "dst/src/a", fs::last_write_time(root / "src/a"));
    const ProgramResult rerun =
        Cli({mode, "--source", "src", "--dest", "dst", "--skip-identical", "--no-save-results"});
    EXPECT_EQ(rerun.status, 0) << mode << rerun.out << rerun.err;
    EXPECT_TRUE(fs::equivalent(root / "dst/src/a", root / "dst/src/b")) << mode;
    EXPECT_EQ(fs::hard_link_count(root / "dst/src/a"), 2u) << mode;
    EXPECT_EQ(Read("dst/src/c"), "single") << mode;
    // After --move the whole source tree is gone, c and both names of a included.
    EXPECT_EQ(fs::exists(root / "src"), mode == "--copy") << mode;
  }
}

TEST_F(CliTest, TheFailureListNamesEachFileByItsPathWhateverTheQuiet) {
  // Two files named types.h in different folders, both with existing targets: only their paths
  // below the source tell them apart in the list.
  Write("inc/sys/types.h", "a");
  Write("inc/linux/types.h", "b");
  Write("inc/ok.h", "c");
  Write("dst/inc/sys/types.h", "old");
  Write("dst/inc/linux/types.h", "old");
  for (const bool quiet : {false, true}) {
    std::vector<std::string> arguments = {"--source", "inc", "--dest", "dst", "--results", "r.txt"};
    if (quiet) arguments.push_back("--quiet");
    const ProgramResult run = Cli(arguments);
    EXPECT_EQ(run.status, 1);
    // --quiet empties standard output, but the failure list on standard error stays in both runs.
    EXPECT_EQ(run.out.empty(), quiet) << run.out;
    EXPECT_NE(run.err.find("Не удалось:\n"), std::string::npos) << run.err;
    for (const std::string file : {"sys/types.h", "linux/types.h"}) {
      EXPECT_NE(
          run.err.find("\n   " + file + " — Такие файлы уже существуют: файл с таким именем уже есть\n"),
          std::string::npos)
          << run.err;
    }
    EXPECT_NE(run.err.find("Результаты записаны в " + Path("r.txt").string()), std::string::npos) << run.err;
    // The closing lines name the results file and give a command to run it again as a job, its
    // path in single quotes.
    EXPECT_NE(run.err.find("--job '" + Path("r.txt").string() + "' --copy"), std::string::npos) << run.err;
  }
  fs::remove_all(root / "dst");
  const ProgramResult clean = Cli({"--source", "inc", "--dest", "dst", "--no-save-results"});
  EXPECT_EQ(clean.status, 0);
  // With nothing failed and no results file saved, standard error stays entirely empty.
  EXPECT_EQ(clean.err, "") << "nothing failed, nothing to list";
}

// A file standing where a folder must go fails the folder and every file in it: each is named once, by
// its path below the source folder, also when the priority pass and then the main pass tried it.
TEST_F(CliTest, TheFailureListNamesEachFailedFileAndFolderOnce) {
  Write("src/sub/a.txt", "a");
  Write("src/sub/c.txt", "c");
  Write("src/b.txt", "b");
  // A file stands at dst/src/sub, so the folder cannot be made; "Not a directory" is the system's
  // text for ENOTDIR.
  Write("dst/src/sub", "a file where the folder must go");
  // The two files come before their folder, and the list ends with a blank line.
  const std::string expected =
      "Не удалось:\n"
      "   sub/a.txt — Не созданы папки: Not a directory\n"
      "   sub/c.txt — Не созданы папки: Not a directory\n"
      "   sub — Не созданы папки: Not a directory\n\n";
  // The second option set puts a.txt in the priority pass and then runs the main list, so
  // sub/a.txt is tried twice yet named once.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--priority", "a.txt", "--main-list"}}) {
    // b.txt is copied by each run; removing it first keeps the second run from failing on it as an
    // existing file.
    fs::remove(Path("dst/src/b.txt"));
    std::vector<std::string> arguments = {"--source", "src", "--dest", "dst", "--quiet"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramResult run = Cli(arguments);
    EXPECT_EQ(run.status, 1);
    const std::size_t list = run.err.find("Не удалось:\n");
    ASSERT_NE(list, std::string::npos) << run.err;
    EXPECT_EQ(run.err.substr(list, expected.size()), expected) << run.err;
    EXPECT_EQ(Read("dst/src/b.txt"), "b");
  }
}

// A C1 control character of a name (U+009B starts a terminal's commands as ESC [ does) is shown, never
// sent: in the log, in the failure list and in the progress line.
TEST_F(CliTest, AControlCharacterOfANameNeverReachesTheTerminal) {
  // The literal is split because a hex escape takes every hex digit after it: written in one
  // piece, "31" would join the escape.
  const std::string name =
      "csi\xC2\x9B"
      "31m.bin";
  Write("src/" + name, test::RandomBytes(300000, 5));
  const ProgramResult run = Cli({"--source", "src", "--dest", "dst", "--no-save-results"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The log shows the byte as <9B>, and the raw two bytes never appear.
  EXPECT_NE(run.out.find("   csi<9B>31m.bin\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("\xC2\x9B"), std::string::npos);
  EXPECT_EQ(Read("dst/src/" + name), Read("src/" + name));

  // A second run into the same dst fails on the existing target, so the name also passes through
  // the failure list.
  const ProgramResult failed = Cli({"--source", "src", "--dest", "dst", "--no-save-results"});
  EXPECT_NE(failed.err.find("   csi<9B>31m.bin — Такие файлы уже существуют"), std::string::npos)
      << failed.err;
  EXPECT_EQ(failed.err.find("\xC2\x9B"), std::string::npos);

  // dst is removed so the copy runs again under the slowed transfer and draws progress lines.
  fs::remove_all(Path("dst"));
  const test::FaultInjection slow(test::SlowTransferOf(Path("src/" + name)));
  const std::vector<std::string> lines = ProgressLines(*this, 200);
  ASSERT_FALSE(lines.empty()) << "no progress line was drawn";
  EXPECT_NE(lines.back().find("csi<9B>31m.bin"), std::string::npos) << lines.back();
  for (const std::string& line : lines)
    EXPECT_EQ(line.find("\xC2\x9B"), std::string::npos) << line;
}

// Every case must be refused with status 3 before anything is touched; the checks after the loop
// count what a and src still hold.
TEST_F(CliTest, AFolderThatWouldLeadElsewhereOrIntoItsOwnSourceIsRefusedAtTheStart) {
  Write("victim/precious.txt", "precious");
  Write("a/b/kept.txt", "kept");
  Write("src/a.txt", "a");
  Write("file.txt", "a file");
  fs::create_directories(root / "base");
  fs::create_directory_symlink("src", root / "link-to-src");
  // The job's source has a backslash before victim; this --move job must be refused and must not
  // reach victim.
  WriteJob("job.txt", {"<Исходная_папка путь=\"" + root.string() + "/base/..\\victim\">",
                       "<Конечная_папка путь=\"" + root.string() + "/dst\">"});
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      // On this system "\" is part of a name: the folders named so do not exist.
      {{"--delete", "--source", "base/..\\victim"}, "Неверно указана исходная папка: "},
      {{"--delete", "--source", "a\\b"}, "Неверно указана исходная папка: "},
      {{"--move", "--job", "job.txt", "--results", "results.txt"}, "Неверно указана исходная папка: "},
      // A copy into its own source, as cp refuses it, however the destination is spelt.
      {{"--source", "src", "--dest", "src"}, "Неверно указана конечная папка: "},
      {{"--source", "src", "--dest", "src/new/deeper"}, "Неверно указана конечная папка: "},
      {{"--move", "--source", "src", "--dest", "link-to-src/new"}, "Неверно указана конечная папка: "},
      {{"--source", "src", "--dest", "file.txt"}, "Неверно указана конечная папка: "},
  };
  for (const auto& c : cases) {
    const ProgramResult result = Cli(c.arguments);
    EXPECT_EQ(result.status, 3) << c.arguments.back() << "\n" << result.out;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  EXPECT_EQ(Read("victim/precious.txt"), "precious");
  EXPECT_EQ(Read("a/b/kept.txt"), "kept");
  // a must still hold only b and kept.txt, and src only a.txt: no refused copy left a new folder
  // behind.
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(root / "a"), fs::recursive_directory_iterator()),
            2);
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(root / "src"), fs::recursive_directory_iterator()),
            1);
  EXPECT_EQ(Read("file.txt"), "a file");

  // A destination typed with "\" is a folder of that very name, never a/b.
  const ProgramResult backslash = Cli({"--source", "src", "--dest", "a\\b", "--no-save-results"});
  EXPECT_EQ(backslash.status, 0) << backslash.err;
  // The copy lands in a single folder named a\b in root, beside a, which keeps its contents.
  EXPECT_EQ(Read("a\\b/src/a.txt"), "a");
  EXPECT_EQ(Read("a/b/kept.txt"), "kept");
  EXPECT_FALSE(fs::exists(root / "a" / "b" / "src"));

  // A folder given relative to the program's folder is joined to it with "/" and runs.
  WriteJob("relative.txt", {"<Исходная_папка путь=\".\\..\\src\">", "<Конечная_папка путь=\"..\\dst\">"});
  const ProgramResult relative = Cli({"--job", "relative.txt", "--copy"});
  EXPECT_EQ(relative.status, 0) << relative.err;
  EXPECT_EQ(Read("dst/src/a.txt"), "a");
}

}  // namespace
}  // namespace copier
