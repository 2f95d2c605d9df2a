// Whole operations through copier-cli meeting real faults. Each case checks that no source byte is lost,
// that the right category is logged, that the file's line is marked as it should be in the results, and
// that the exit status tells the truth.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "support/cli_folder.h"
#include "support/fault_injection.h"
#include "support/private_mount.h"

namespace copier {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FaultInjection;
using test::Faults;
using test::ProgramResult;
using test::RandomBytes;
using test::WriteMode;

// The test file is one MiB of generated bytes.
constexpr std::size_t kSize = 1 << 20;

// CliFolder runs the copier-cli binary at COPIER_CLI_PATH inside a temporary root. It also
// provides Path, Read, Write, Exists, RunCli, StartCli, JobText and WriteJob for that root.
class CliFaultTest : public testing::Test, public test::CliFolder {
 protected:
  CliFaultTest() : CliFolder(COPIER_CLI_PATH) {}

  void SetUp() override {
    // Each test starts with these two sources. source keeps file.bin's bytes to check against
    // later.
    source = RandomBytes(kSize, 3);
    Write("src/file.bin", source);
    Write("src/other.txt", "other");
  }

  // Copies src into dst and writes the results file results.txt. Extra options are added after the
  // base arguments.
  ProgramResult Copy(std::vector<std::string> options = {}) {
    std::vector<std::string> arguments = {"--source", "src", "--dest", "dst", "--results", "results.txt"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return RunCli(arguments);
  }

  // The verdict the results file gives the line of a file.
  std::string Verdict(const std::string& relative_windows_path) const {
    const std::string results = JobText("results.txt");
    // The closing quote after the path makes the match exact: "\file.bin" cannot match a line for
    // "\file.bin2".
    const std::string start = "<Файл путь=\"" + relative_windows_path + "\"";
    const std::size_t line = results.find(start);
    if (line == std::string::npos) return "(no line)";
    // The info attribute is searched for after the file's line starts. Its value runs to the next
    // quote, so a line ending in инфо="+"> gives "+".
    const std::size_t info = results.find("инфо=\"", line) + std::string("инфо=\"").size();
    return results.substr(info, results.find('"', info) - info);
  }

  // Compared without printing: the files are a megabyte of random bytes.
  bool Holds(const std::string& relative, const std::string& bytes) const { return Read(relative) == bytes; }

  static bool Logged(const ProgramResult& result, const std::string& category) {
    // A category counts only as a whole line of standard output, with a newline on each side.
    return result.out.find("\n" + category + "\n") != std::string::npos;
  }

  std::string source;
};

TEST_F(CliFaultTest, ReadErrorsAreBridgedOnlyWhenAsked) {
  {
    // Reads of bytes 300000 up to 365536 of the source fail, a span of 65536 bytes. Without
    // --bridge the file is given up.
    const FaultInjection faults(Faults({Path("src/file.bin")}).ReadEio(300000, 365536));
    const ProgramResult given_up = Copy();
    // Exit status 1 means the operation finished with errors.
    EXPECT_EQ(given_up.status, 1);
    EXPECT_TRUE(Logged(given_up, "Не обработаны файлы из-за их повреждений:"));
    EXPECT_EQ(Verdict("\\file.bin"), "-");
    EXPECT_EQ(Verdict("\\other.txt"), "+");
    // Fired lists the injected faults that were actually triggered, so an empty list would mean
    // the failure was never exercised.
    EXPECT_FALSE(faults.Fired().empty());
  }
  fs::remove_all(Path("dst"));
  // A copy with zeros in it is damaged, however willingly: no script may take it for a sound one.
  for (const bool quiet : {true, false}) {
    // Each pass starts with no target, so the checks after the loop see the last, non-quiet pass.
    fs::remove_all(Path("dst"));
    const FaultInjection faults(Faults({Path("src/file.bin")}).ReadEio(300000, 365536));
    std::vector<std::string> options = {"--bridge", "4096"};
    if (quiet) options.push_back("--quiet");
    const ProgramResult bridged = Copy(options);
    EXPECT_EQ(bridged.status, 1) << bridged.out;
    EXPECT_EQ(Verdict("\\file.bin"), "+");
    EXPECT_FALSE(faults.Fired().empty());
    // The span is printed with an inclusive end: 300000 + 65536 − 1 = 365535.
    EXPECT_NE(bridged.err.find("Нечитаемые места заполнены нулями (байты):\n   file.bin — 300000–365535\n"),
              std::string::npos)
        << "named even when quiet: " << bridged.err;
    // A quiet run writes no summary to standard output, so only the standard-error list is
    // checked.
    if (quiet) continue;
    EXPECT_NE(bridged.out.find("\nОперация завершена с ошибками!\n"
                               "Количество файлов с нечитаемыми местами, заполненными нулями: 1\n"),
              std::string::npos)
        << bridged.out;
  }
  const std::string copy = Read("dst/src/file.bin");
  ASSERT_EQ(copy.size(), kSize);
  EXPECT_TRUE(copy.substr(0, 300000) == source.substr(0, 300000));
  // The span that could not be read is filled with zeros in the copy; the bytes before and after
  // it match the source.
  EXPECT_TRUE(copy.substr(300000, 65536) == std::string(65536, '\0'));
  EXPECT_TRUE(copy.substr(365536) == source.substr(365536));
  // Bridging must leave the source untouched.
  EXPECT_TRUE(Holds("src/file.bin", source));
}

TEST_F(CliFaultTest, TheFailureListGivesTheSystemsReason) {
  // Opening other.txt fails with the reason the injection gives, which the list must print after
  // the category.
  const FaultInjection faults(Faults({Path("src/other.txt")}).FailOpen());
  const ProgramResult result = Copy({"--quiet"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("   other.txt — Невозможно открыть файлы: Permission denied\n"),
            std::string::npos)
      << result.err;
  // Only the open fault fires; file.bin copies normally.
  EXPECT_EQ(faults.Fired(), std::vector<std::string>{"open"});
}

// A second run of a finished copy, as after a Ctrl-C, finds every target in place by its size and time.
TEST_F(CliFaultTest, ARerunThatSkipsIdenticalTargetsOpensNoSource) {
  ASSERT_EQ(Copy().status, 0);
  // Giving each target its source's time makes size and time agree, which is what --skip-identical
  // compares.
  for (const std::string file : {"file.bin", "other.txt"})
    fs::last_write_time(Path("dst/src/" + file), fs::last_write_time(Path("src/" + file)));
  // Any open of either source would now fire a fault, so an empty Fired list proves no source was
  // opened.
  const FaultInjection faults(Faults({Path("src/file.bin"), Path("src/other.txt")}).FailOpen());
  const ProgramResult again = Copy({"--skip-identical"});
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(Verdict("\\file.bin"), "+");
  EXPECT_EQ(faults.Fired(), std::vector<std::string>{}) << "a source was opened";
  // A move over targets already in place must still delete the sources, even with --replace.
  const ProgramResult plain = Copy({"--skip-identical", "--replace", "--move"});
  EXPECT_EQ(plain.status, 0) << "a move deletes the sources of targets already in place: " << plain.err;
  EXPECT_FALSE(Exists("src/file.bin"));
  EXPECT_TRUE(Holds("dst/src/file.bin", source));
}

TEST_F(CliFaultTest, VerifyReadsTheCopyBackAndCatchesWhatTheDiskChanged) {
  EXPECT_EQ(Copy({"--verify"}).status, 0) << "a sound copy passes";
  // Reads of the target at byte 700000 return one changed byte, as if the disk had altered it.
  const Faults flipped = Faults({Path("dst/src/file.bin")}).FlipReadByte(700000);
  {
    fs::remove_all(Path("dst"));
    const FaultInjection faults(flipped);
    EXPECT_EQ(Copy().status, 0);
    // Without --verify the target is never read, so the flipped byte goes unnoticed.
    EXPECT_TRUE(faults.Fired().empty()) << "nothing reads a copy back unasked";
  }
  for (const char* mode : {"--copy", "--move"}) {
    fs::remove_all(Path("dst"));
    // Renamed, a moved file would be the source itself, which needs no check.
    const FaultInjection faults(Faults({Path("dst/src/file.bin")}).FlipReadByte(700000).RefuseRename());
    const ProgramResult verified = Copy({mode, "--verify"});
    EXPECT_EQ(verified.status, 1) << mode;
    EXPECT_TRUE(Logged(verified, "Невозможно создать файлы:")) << mode;
    EXPECT_EQ(Verdict("\\file.bin"), "-") << mode;
    EXPECT_EQ(Verdict("\\other.txt"), "+") << mode;
    EXPECT_NE(
        verified.err.find("   file.bin — Невозможно создать файлы: копия не совпадает с исходным файлом\n"),
        std::string::npos)
        << verified.err;
    EXPECT_TRUE(Holds("src/file.bin", source)) << mode << ": the source of a bad copy stays";
    // For a move, the refused rename fires first as "exdev", then the read back of the copy fires
    // the flip.
    const std::vector<std::string> fired = std::string(mode) == "--move"
                                               ? std::vector<std::string>{"exdev", "flip"}
                                               : std::vector<std::string>{"flip"};
    EXPECT_EQ(faults.Fired(), fired) << mode;
  }
}

// A copy that cannot be written is no copy; one that is written but cannot be made durable is kept, and
// so is its source.
TEST_F(CliFaultTest, AMoveThatCannotWriteKeepsItsSourceWhole) {
  // Each case keeps the source whole. A copy that was written but not synced moves the failure
  // from "files not created" to "files not deleted".
  const struct {
    const char* name;
    Faults faults;
    const char* category;
    const char* verdict;
  } cases[] = {
      {"a full disk", Faults({Path("dst/src/file.bin")}).WriteAfter(500000).RefuseRename(),
       "Невозможно создать файлы:", "-"},
      {"a short write",
       Faults({Path("dst/src/file.bin")}).WriteAfter(500000, WriteMode::kShort).RefuseRename(),
       "Невозможно создать файлы:", "-"},
      {"a failed sync", Faults({Path("dst/src/file.bin")}).FailFsync().RefuseRename(),
       "Не удалены файлы:", "-"},
  };
  for (const auto& c : cases) {
    // Each case starts with an empty target folder already present.
    fs::remove_all(Path("dst"));
    fs::create_directories(Path("dst/src"));
    const FaultInjection faults(c.faults);
    const ProgramResult result = Copy({"--move"});
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_TRUE(Logged(result, c.category)) << c.name;
    EXPECT_EQ(Verdict("\\file.bin"), c.verdict) << c.name;
    EXPECT_TRUE(Holds("src/file.bin", source)) << c.name;
    EXPECT_FALSE(faults.Fired().empty()) << c.name;
  }
}

// A destination that refuses an extended attribute still gets the data; the log names the file or folder
// and the attribute with the system's reason, and a move keeps the source, the one place the attribute is
// still kept.
TEST_F(CliFaultTest, AnAttributeTheDestinationRefusesIsReportedAndAMoveKeepsItsSource) {
  const std::string note = "hello";
  const struct {
    const char* name;
    // The target path whose extended attributes are refused by the injection.
    std::string refused;  // the target that refuses
    std::string mode;
    const char* category;
    const char* failure;  // on standard error
  } cases[] = {
      {"a copied file", "dst/src/file.bin", "--copy", "Невозможно создать файлы:",
       "   file.bin — Невозможно создать файлы: в копии нет расширенных атрибутов: "},
      {"a moved file", "dst/src/file.bin", "--move", "Не удалены файлы:",
       "   file.bin — Не удалены файлы: исходный файл оставлен: в копии нет расширенных атрибутов: "},
      {"a copied folder", "dst/src/sub", "--copy", "Не созданы папки:",
       "sub — Не созданы папки: в копии нет расширенных атрибутов: "},
      {"a moved folder", "dst/src/sub", "--move", "Не удалены папки:",
       "sub — Не удалены папки: исходная папка оставлена: в копии нет расширенных атрибутов: "},
  };
  for (const auto& c : cases) {
    fs::remove_all(Path("dst"));
    fs::remove_all(Path("src"));
    fs::create_directories(Path("dst/src"));
    Write("src/file.bin", source);
    Write("src/sub/inner.txt", "inner");
    // Maps the refused target to its source: for "dst/src/sub", the part after "dst/src" is
    // "/sub", giving "src/sub".
    const fs::path refused_source = Path("src" + c.refused.substr(std::string("dst/src").size()));
    ASSERT_EQ(setxattr(refused_source.c_str(), "user.note", note.data(), note.size(), 0), 0);
    // A refused file is moved by copying, as across file systems.
    const FaultInjection faults(Faults({Path(c.refused)}).RefuseExtendedAttributes().RefuseRename());
    const ProgramResult result = Copy({c.mode});
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_TRUE(Logged(result, c.category)) << c.name << result.out;
    // The refusal is reported with "No space left on device" as the system's reason, after the
    // case's own text.
    EXPECT_NE(result.err.find(c.failure + std::string("user.note (No space left on device)\n")),
              std::string::npos)
        << c.name << result.err;
    EXPECT_TRUE(Holds("dst/src/file.bin", source)) << c.name;
    EXPECT_EQ(Read("dst/src/sub/inner.txt"), "inner") << c.name;
    // A move whose file stays is not done: the "-" has the results file try it again.
    const bool file_kept = c.mode == "--move" && c.refused == "dst/src/file.bin";
    EXPECT_EQ(Verdict("\\file.bin"), file_kept ? "-" : "+") << c.name;
    EXPECT_EQ(Exists("src/file.bin"), c.mode == "--copy" || file_kept) << c.name;
    // A refused folder stays in a move, because its source is the only place that still has the
    // attribute.
    EXPECT_EQ(Exists("src/sub"), c.mode == "--copy" || c.refused == "dst/src/sub") << c.name;
    const std::vector<std::string> fired = faults.Fired();
    // The refused attribute is tried once; it is not written again.
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "setxattr"), 1) << c.name;
  }
}

// Its copy is done, but not its move: the "-" has the results file complete it.
TEST_F(CliFaultTest, AMovedFileWhoseSourceCannotBeDeletedIsCopiedAndReported) {
  // Rename is refused so the move copies, and then deleting the source fails.
  const FaultInjection faults(Faults({Path("src/file.bin")}).FailUnlink().RefuseRename());
  const ProgramResult result = Copy({"--move"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(Logged(result, "Обработаны файлы:"));
  EXPECT_TRUE(Logged(result, "Не удалены файлы:"));
  EXPECT_EQ(Verdict("\\file.bin"), "-");
  EXPECT_TRUE(Holds("dst/src/file.bin", source));
  EXPECT_TRUE(Holds("src/file.bin", source));
  // "exdev" is the refused rename and "unlink" the failed deletion; no other fault fires.
  EXPECT_EQ(faults.Fired(), (std::vector<std::string>{"exdev", "unlink"}));
}

// A destination may hold another file system mounted below it: the sources of the targets there go only
// once that file system is synced as well.
TEST_F(CliFaultTest, AMoveSyncsEveryFileSystemThatHoldsATarget) {
  fs::create_directories(Path("t"));
  // Sources live on a private tmpfs, so the move copies across file systems instead of renaming.
  const test::PrivateTmpfs source_disk(Path("t"));
  Write("t/src/a", "first");
  Write("t/src/sub/b", "second");
  fs::create_directories(Path("dst/src/sub"));
  // A second tmpfs is mounted on the target's sub folder, so the targets sit on two file systems.
  const test::PrivateTmpfs lower_disk(Path("dst/src/sub"));
  // Syncing the file system that holds sub/b fails; it fires as "syncfs".
  const FaultInjection faults(Faults({Path("dst/src/sub/b")}).FailFsync());
  const ProgramResult result =
      RunCli({"--move", "--source", "t/src", "--dest", "dst", "--results", "results.txt"});
  EXPECT_EQ(result.status, 1) << result.out;
  EXPECT_TRUE(Logged(result, "Не удалены файлы:"));
  EXPECT_NE(result.err.find("Не удалены файлы: копия не записана на диск: Input/output error"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(Read("t/src/sub/b"), "second");
  EXPECT_EQ(Read("dst/src/sub/b"), "second");
  EXPECT_EQ(Verdict("\\sub\\b"), "-");
  // a's target is on the other file system, which synced, so a's source is deleted.
  EXPECT_FALSE(Exists("t/src/a")) << "its own file system was synced";
  EXPECT_EQ(Read("dst/src/a"), "first");
  EXPECT_EQ(faults.Fired(), std::vector<std::string>{"syncfs"});
}

// A move deletes a source well after it copied it. Meanwhile the user may save a new version under its
// name (written aside and renamed over it, as editors do) or write into it: the source then stays, and the
// unchanged one beside it goes.
TEST_F(CliFaultTest, AMoveKeepsASourceChangedAfterItsCopy) {
  fs::create_directories(Path("t"));
  // Being on another file system forces the move to copy first and delete afterwards.
  const test::PrivateTmpfs source_disk(Path("t"));  // another file system: the move copies
  const fs::path a = Path("t/src/a");
  const auto write_in_place = [&a] {
    // Opened for reading and writing, so the stream overwrites in place without truncating. "NEW"
    // replaces the first three bytes of "old version", giving "NEW version".
    std::fstream file(a, std::ios::binary | std::ios::in | std::ios::out);
    file << "NEW";
  };
  const struct {
    const char* name;
    std::function<void()> change;
    const char* now;
  } cases[] = {
      {"saved anew",
       [&] {
         // Written beside the source and renamed over it, so a's name now leads to a different
         // inode.
         Write("t/src/a.tmp", "new version");
         fs::rename(Path("t/src/a.tmp"), a);
       },
       "new version"},
      {"written in place", write_in_place, "NEW version"},
      {"written in place, its time set back",
       [&] {
         // The change is made with the old modification time put back, and the test still requires
         // the source to stay.
         const fs::file_time_type time = fs::last_write_time(a);
         write_in_place();
         fs::last_write_time(a, time);
       },
       "NEW version"},
  };
  for (const auto& c : cases) {
    fs::remove_all(Path("dst"));
    Write("t/src/a", "old version");
    // z_big sorts after a, so it is copied later.
    Write("t/src/z_big", source);
    // The big file's copy waits before it gets its name, long after the small one got its own; one tick
    // of a minute holds the whole run, so no source goes before then.
    const FaultInjection faults(Faults({Path("dst/src/z_big")}).RefuseTmpfile().DelayRename(2s));
    auto program = StartCli(
        {"--move", "--source", "t/src", "--dest", "dst", "--interval", "60000", "--results", "results.txt"});
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The rename fault fires once the big file's naming has begun. Waiting for it, up to 20
    // seconds, places the change inside the delay.
    const auto naming_waits = [&faults] { return std::ranges::count(faults.Fired(), "rename") > 0; };
    while (!naming_waits() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
    // a's copy is already complete before its source is changed.
    ASSERT_EQ(Read("dst/src/a"), "old version") << c.name;
    c.change();
    const ProgramResult result = program->Wait();
    EXPECT_EQ(result.status, 1) << c.name << result.out;
    EXPECT_EQ(Read("t/src/a"), c.now) << c.name;
    EXPECT_EQ(Read("dst/src/a"), "old version") << c.name;
    EXPECT_NE(result.err.find("Не удалены файлы: файл изменён или заменён после копирования"),
              std::string::npos)
        << c.name << result.err;
    EXPECT_EQ(Verdict("\\a"), "-") << c.name;
    // The unchanged z_big is still deleted, so only the changed source is held back.
    EXPECT_FALSE(Exists("t/src/z_big")) << c.name << ": an unchanged source goes";
    EXPECT_TRUE(Holds("dst/src/z_big", source)) << c.name;
  }
}

// A move deletes the source of a target it skips as identical, so there identical means the same bytes,
// and for a link the same text.
TEST_F(CliFaultTest, AMoveSkipsOnlyATargetThatHoldsTheSameBytes) {
  // "old-content" and "NEW-CONTENT" are both 11 bytes and get the same time, so only the bytes
  // differ.
  const struct {
    const char* name;
    const char* target;
    std::vector<std::string> options;
    int status;
    bool source_stays;
    const char* target_after;
  } cases[] = {
      {"other bytes", "old-content", {}, 1, true, "old-content"},
      {"other bytes, replaced", "old-content", {"--replace"}, 0, false, "NEW-CONTENT"},
      {"the same bytes", "NEW-CONTENT", {}, 0, false, "NEW-CONTENT"},
  };
  for (const auto& c : cases) {
    Write("cfg/conf", "NEW-CONTENT");
    Write("dst/cfg/conf", c.target);
    // Each pass makes the source link again, because the previous pass moved it away.
    fs::create_symlink("conf", Path("cfg/link"));
    // The target link from the first pass stays in place for the later passes.
    if (!Exists("dst/cfg/link")) fs::create_symlink("conf", Path("dst/cfg/link"));
    const auto time = fs::file_time_type(std::chrono::seconds(1));  // as `touch -d @1` gives both
    fs::last_write_time(Path("cfg/conf"), time);
    fs::last_write_time(Path("dst/cfg/conf"), time);
    std::vector<std::string> arguments = {"--move", "--skip-identical", "--source",   "cfg", "--dest",
                                          "dst",    "--results",        "results.txt"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramResult result = RunCli(arguments);
    EXPECT_EQ(result.status, c.status) << c.name << result.out << result.err;
    EXPECT_EQ(Exists("cfg/conf"), c.source_stays) << c.name;
    EXPECT_EQ(Read("dst/cfg/conf"), c.target_after) << c.name;
    // The link's target text already matches, so the link is always moved.
    EXPECT_FALSE(Exists("cfg/link")) << c.name;
    EXPECT_EQ(fs::read_symlink(Path("dst/cfg/link")), "conf") << c.name;
    // The remaining checks apply only to a source that must stay, where the target's different
    // bytes block the move.
    if (!c.source_stays) continue;
    EXPECT_EQ(Read("cfg/conf"), "NEW-CONTENT") << c.name;
    EXPECT_TRUE(Logged(result, "Такие файлы уже существуют:")) << c.name << result.out;
    EXPECT_EQ(Verdict("\\conf"), "-") << c.name;
  }
}

// A move whose sources stayed beside their copies, once the cause is gone, is completed by the command
// the failure list prints.
TEST_F(CliFaultTest, TheRetryCommandCompletesAMoveWhoseSourcesStayed) {
  ProgramResult first;
  {
    // Syncing the target fails after the refused rename made the move copy, so the source stays.
    const FaultInjection faults(Faults({Path("dst/src/file.bin")}).FailFsync().RefuseRename());
    first = Copy({"--move"});
    EXPECT_EQ(faults.Fired(), (std::vector<std::string>{"exdev", "syncfs"}));
  }
  EXPECT_EQ(first.status, 1);
  EXPECT_TRUE(Holds("src/file.bin", source));
  // The failure list prints a line starting with this text and ending with the command to run
  // again.
  const std::string printed = "Повторить неудавшиеся: copier-cli ";
  const std::size_t start = first.err.find(printed);
  ASSERT_NE(start, std::string::npos) << first.err;
  // Takes the rest of that line, up to its newline, as the arguments.
  const std::string command =
      first.err.substr(start + printed.size(), first.err.find('\n', start) - start - printed.size());
  // The command is run through the shell, so its quoting is read as a user pasting it would have
  // it read. The program folder is given explicitly.
  const ProgramResult retry = test::RunProgram(
      "/bin/sh",
      {"-c", "'" COPIER_CLI_PATH "' --program-folder '" + Path("program").string() + "' " + command}, root);
  EXPECT_EQ(retry.status, 0) << command << "\n" << retry.out << retry.err;
  // The retry completes the move, so the whole source folder is gone, other.txt included.
  EXPECT_FALSE(Exists("src"));
  EXPECT_TRUE(Holds("dst/src/file.bin", source));
  EXPECT_EQ(Read("dst/src/other.txt"), "other");
}

TEST_F(CliFaultTest, SourcesThatVanishedGrewOrShrankSinceTheyWereListed) {
  Write("src/grown.bin", source + "tail");
  Write("src/shrunk.bin", source.substr(0, 1000));
  fs::create_directories(Path("src/now_a_folder"));
  // The job lists sizes that no longer match the disk: a name that does not exist, a folder where
  // a file was listed, and files that grew or shrank after the 1 MiB listed.
  WriteJob("job.txt",
           {"<Исходная_папка путь=\"" + Path("src").string() + "\">",
            "<Конечная_папка путь=\"" + Path("dst").string() + "\">",
            "<Файл путь=\"\\vanished.bin\" размер=\"10 байт\" инфо=\"\">",
            "<Файл путь=\"\\now_a_folder\" размер=\"10 байт\" инфо=\"\">",
            "<Файл путь=\"\\grown.bin\" размер=\"" + std::to_string(kSize) + " байт\" инфо=\"\">",
            "<Файл путь=\"\\shrunk.bin\" размер=\"" + std::to_string(kSize) + " байт\" инфо=\"\">"});
  const ProgramResult result =
      RunCli({"--job", "job.txt", "--copy", "--no-rescan", "--results", "results.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(Logged(result, "Невозможно открыть файлы:"));
  EXPECT_TRUE(Logged(result, "Не обработаны файлы из-за их повреждений:"));
  EXPECT_EQ(Verdict("\\vanished.bin"), "-");
  EXPECT_EQ(Verdict("\\now_a_folder"), "-");
  EXPECT_NE(result.err.find("now_a_folder — Невозможно открыть файлы: на месте файла теперь папка\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(Verdict("\\grown.bin"), "+");
  // A file that grew is copied in full, tail included.
  EXPECT_TRUE(Holds("dst/src/grown.bin", source + "tail")) << "a grown file is copied whole";
  EXPECT_EQ(Verdict("\\shrunk.bin"), "-");

  // Bridged, the shrunk file is padded up to the size it was listed with, and no further.
  const ProgramResult bridged = RunCli({"--job", "job.txt", "--copy", "--no-rescan", "--results",
                                        "results.txt", "--bridge", "65536", "--replace"});
  EXPECT_EQ(Verdict("\\shrunk.bin"), "+");
  EXPECT_TRUE(Holds("dst/src/shrunk.bin", source.substr(0, 1000) + std::string(kSize - 1000, '\0')));
  // Bridging changes only the copy; the shrunk source keeps its 1000 bytes.
  EXPECT_EQ(Read("src/shrunk.bin"), source.substr(0, 1000));

  // Deleting by the same job must not remove the folder standing where a file was listed.
  const ProgramResult deleted = RunCli({"--job", "job.txt", "--delete", "--no-rescan", "--no-save-results"});
  EXPECT_EQ(deleted.status, 1);
  EXPECT_NE(deleted.err.find("now_a_folder — Не удалены файлы: на месте файла теперь папка\n"),
            std::string::npos)
      << deleted.err;
  EXPECT_TRUE(fs::is_directory(Path("src/now_a_folder")));
}

TEST_F(CliFaultTest, ATargetFolderThatCannotBeMadeFailsItsFiles) {
  // A regular file sits where the target folder has to be made.
  Write("dst/src", "a file where the target folder should be");
  const ProgramResult result = Copy();
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(Logged(result, "Не созданы папки:"));
  EXPECT_EQ(Verdict("\\file.bin"), "-");
  // The file in the way is left as it was.
  EXPECT_EQ(Read("dst/src"), "a file where the target folder should be");
}

// A folder where a file would go can be neither replaced nor taken for an existing file: it is named for
// what it is, whatever the options.
TEST_F(CliFaultTest, AFolderWhereATargetGoesIsNamedAsAFolder) {
  // The target name of other.txt is taken by a folder.
  fs::create_directories(Path("dst/src/other.txt"));
  // None of these option sets, including a replacing move, may remove the folder or treat it as
  // the file.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--replace"}, {"--skip-identical"}, {"--replace", "--move"}}) {
    const ProgramResult result = Copy(options);
    EXPECT_EQ(result.status, 1) << options.size();
    EXPECT_NE(
        result.err.find("other.txt — Невозможно создать файлы: на месте файла папка с таким же именем\n"),
        std::string::npos)
        << result.err;
    EXPECT_EQ(Verdict("\\other.txt"), "-");
    EXPECT_TRUE(fs::is_directory(Path("dst/src/other.txt")));
  }
  // Even the moving run leaves the source, because its target was never made.
  EXPECT_EQ(Read("src/other.txt"), "other");
}

TEST_F(CliFaultTest, ANameTheCodePageCannotSpellIsMovedLikeAnyOther) {
  // A name whose characters fall outside the code page the results file uses.
  Write("src/日本.txt", "kanji");
  const ProgramResult result = Copy({"--move"});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  // In the results file the name is spelled with hexadecimal character references.
  EXPECT_EQ(Verdict("\\&#x65E5;&#x672C;.txt"), "+");
  EXPECT_EQ(Read("dst/src/日本.txt"), "kanji");
  EXPECT_FALSE(Exists("src/日本.txt"));
  EXPECT_TRUE(Holds("dst/src/file.bin", source)) << "the other files are moved";
}

TEST_F(CliFaultTest, AJobFileCannotReachOutsideItsFolders) {
  Write("outside/secret.txt", "secret");
  // Writing .keep creates the empty folder, and removing .keep leaves the folder empty.
  Write("outside/empty/.keep", "");
  fs::remove(Path("outside/empty/.keep"));
  // src/link is a link from inside the source tree to the outside folder.
  fs::create_directory_symlink(Path("outside"), Path("src/link"));
  const std::string src = Path("src").string();
  // The job tries to leave src three ways: through "..", through an absolute path, and through the
  // link.
  WriteJob("job.txt",
           {"<Исходная_папка путь=\"" + src + "\">", "<Конечная_папка путь=\"" + Path("dst").string() + "\">",
            "<Папка путь=\"\\..\\outside\\empty\">",
            "<Файл путь=\"\\..\\outside\\secret.txt\" размер=\"6 байт\" инфо=\"\">",
            "<Файл путь=\"" + Path("outside/secret.txt").string() + "\" размер=\"6 байт\" инфо=\"\">",
            "<Файл путь=\"\\link\\secret.txt\" размер=\"6 байт\" инфо=\"\">"});
  // No mode may read, copy, move or delete anything outside, and each run reports the lines as
  // files it could not open.
  for (const char* mode : {"--copy", "--move", "--delete"}) {
    const ProgramResult result = RunCli({"--job", "job.txt", "--no-rescan", mode});
    EXPECT_EQ(result.status, 1) << mode;
    EXPECT_TRUE(Logged(result, "Невозможно открыть файлы:")) << mode;
    EXPECT_EQ(Read("outside/secret.txt"), "secret") << mode;
    EXPECT_TRUE(fs::is_directory(Path("outside/empty"))) << mode;
    EXPECT_FALSE(Exists("dst/src/secret.txt")) << mode;
    EXPECT_FALSE(Exists("dst/outside")) << mode;
  }
}

TEST_F(CliFaultTest, CancellingAMoveLeavesTheSourceWhole) {
  // Copied a byte at a time, not renamed, the move takes long enough to be interrupted.
  const FaultInjection slow(test::SlowTransferOf(Path("src/file.bin")));
  const auto program = StartCli({"--move", "--source", "src", "--dest", "dst", "--chunk", "1"});
  // Waits until the target folder exists, so the signal arrives after the copy has started.
  WaitUntilUnderWay("dst/src");
  program->Signal(SIGINT);
  const ProgramResult result = program->Wait();
  // Exit status 2 is a cancelled run. The cancelled move leaves its source whole and removes the
  // partly written target.
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(Holds("src/file.bin", source));
  EXPECT_FALSE(Exists("dst/src/file.bin")) << "the partly written file is deleted";
}

TEST_F(CliFaultTest, AJobFileHeldByAnotherProgramIsReadOnceItIsFree) {
  WriteJob("job.txt", {"<Исходная_папка путь=\"" + Path("src").string() + "\">",
                       "<Конечная_папка путь=\"" + Path("dst").string() + "\">"});
  const std::string job = Read("job.txt");
  // One hold ends within the program's retries; the other lasts longer than they do.
  for (const auto hold : {200ms, 3000ms}) {
    const int holder = open(Path("job.txt").c_str(), O_RDONLY | O_CLOEXEC);  // held here, not in the program
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    // Closing the descriptor after the hold releases the lock.
    std::thread release([holder, hold] {
      std::this_thread::sleep_for(hold);
      close(holder);
    });
    const ProgramResult result = RunCli({"--job", "job.txt", "--copy"});
    release.join();
    if (hold == 200ms) {
      EXPECT_EQ(result.status, 0) << "the retries outlast a short hold: " << result.err;
      EXPECT_TRUE(Holds("dst/src/file.bin", source));
    } else {
      // Exit status 3 means the job file could not be read at all.
      EXPECT_EQ(result.status, 3) << "a hold longer than the retries is a clear failure";
      EXPECT_NE(result.err.find("Невозможно прочитать файл: "), std::string::npos);
    }
    // The job file itself is never changed by these runs.
    EXPECT_EQ(Read("job.txt"), job);
  }
}

TEST_F(CliFaultTest, AnUnreadableFolderIsReportedAndStaysWhole) {
  Write("src/blocked/inside.txt", "inside");
  // The tests run as root, for whom no folder is closed: the program runs as nobody here.
  for (const auto& entry : fs::recursive_directory_iterator(root))
    fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
  fs::permissions(root, fs::perms::all, fs::perm_options::add);
  fs::create_directories(Path("program"));
  fs::permissions(Path("program"), fs::perms::all, fs::perm_options::add);
  // No permissions at all, so the nobody user can neither list nor enter the folder.
  fs::permissions(Path("src/blocked"), fs::perms::none);
  const auto as_nobody = [&](std::vector<std::string> options) {
    // setpriv switches to user and group 65534 and clears the supplementary groups before running
    // the program.
    std::vector<std::string> arguments = {"--reuid=65534",    "--regid=65534",
                                          "--clear-groups",   COPIER_CLI_PATH,
                                          "--program-folder", Path("program").string(),
                                          "--source",         "src",
                                          "--dest",           "dst",
                                          "--results",        "results.txt"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return test::RunProgram("/usr/bin/setpriv", arguments, root);
  };
  const ProgramResult copy = as_nobody({});
  EXPECT_EQ(copy.status, 1) << copy.err << copy.out;
  EXPECT_TRUE(Logged(copy, "Невозможно открыть файлы:")) << copy.out;
  EXPECT_NE(copy.out.find("   " + Path("src").string() + "/blocked\n"), std::string::npos) << copy.out;
  EXPECT_NE(copy.out.find("Операция завершена с ошибками!"), std::string::npos);
  EXPECT_TRUE(Holds("dst/src/file.bin", source));
  EXPECT_FALSE(Exists("dst/src/blocked/inside.txt"));

  const ProgramResult move = as_nobody({"--move", "--replace"});
  // The move deletes file.bin, but it cannot remove the folder it could not read, so the run ends
  // with errors.
  EXPECT_EQ(move.status, 1) << "the folder it could not read cannot be removed either";
  EXPECT_TRUE(Logged(move, "Не удалены папки:"));
  EXPECT_FALSE(Exists("src/file.bin"));
  // Restores access only to check that the blocked folder's file survived.
  fs::permissions(Path("src/blocked"), fs::perms::owner_all);
  EXPECT_EQ(Read("src/blocked/inside.txt"), "inside");
}

TEST_F(CliFaultTest, AFolderWhoseListingFailsIsReportedAndStaysWhole) {
  Write("src/sub/inside.txt", "inside");
  for (const char* mode : {"--copy", "--move"}) {
    ProgramResult result;
    {
      // Listing src/sub fails, so nothing under it is known to the run.
      FaultInjection faults(Faults({Path("src/sub")}).FailList());
      result = Copy({mode, "--replace"});
      EXPECT_EQ(faults.Fired(), std::vector<std::string>{"list"}) << mode;
    }
    EXPECT_EQ(result.status, 1) << mode << result.out;
    EXPECT_TRUE(Logged(result, "Невозможно открыть файлы:")) << mode;
    EXPECT_NE(result.out.find("   " + Path("src").string() + "/sub\n"), std::string::npos) << result.out;
    // Both modes leave the folder's contents as they were, and file.bin is still copied.
    EXPECT_EQ(Read("src/sub/inside.txt"), "inside") << mode;
    EXPECT_FALSE(Exists("dst/src/sub/inside.txt")) << mode;
    EXPECT_TRUE(Holds("dst/src/file.bin", source)) << mode;
  }
}

// Folders made, read and removed one level at a time: their whole path is longer than a path may be.
class DeepChain {
 public:
  // top is the folder that holds the chain, and levels is how many nested folders the chain has.
  DeepChain(const fs::path& top, int levels) : top_(top), levels_(levels) {}
  ~DeepChain() {
    // GNU rm walks a tree by descriptors, whatever its depth; std::filesystem spells whole paths.
    if (std::system(("rm -rf '" + top_.string() + "'").c_str()) != 0) ADD_FAILURE() << "left " << top_;
  }

  void Write(const std::string& name, const std::string& bytes) const {
    fs::create_directories(top_);
    // O_PATH descriptors serve only as bases for the *at calls. Each call is given one name, never
    // the whole path.
    int folder = open(top_.c_str(), O_PATH | O_DIRECTORY);
    for (int level = 0; level < levels_ && folder >= 0; ++level) {
      // The result of mkdirat is ignored, so levels that already exist are reused.
      mkdirat(folder, kName.c_str(), 0755);
      const int next = openat(folder, kName.c_str(), O_PATH | O_DIRECTORY);
      close(folder);
      folder = next;
    }
    // If any level could not be opened, folder is negative and this openat fails, which the write
    // check reports.
    const int file = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0 || write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      ADD_FAILURE() << "cannot write the deep file";
    close(file);
    close(folder);
  }

  // The file's bytes, or "(missing)".
  std::string Read(const std::string& name) const {
    int folder = open(top_.c_str(), O_PATH | O_DIRECTORY);
    for (int level = 0; level < levels_ && folder >= 0; ++level) {
      // A missing level leaves folder at −1, which stops the loop and makes the openat below fail,
      // so the result is "(missing)".
      const int next = openat(folder, kName.c_str(), O_PATH | O_DIRECTORY);
      close(folder);
      folder = next;
    }
    const int file = openat(folder, name.c_str(), O_RDONLY);
    close(folder);
    if (file < 0) return "(missing)";
    std::string bytes(4096, '\0');
    const ssize_t count = read(file, bytes.data(), bytes.size());
    close(file);
    bytes.resize(static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
    return bytes;
  }

  // Each level adds its 200-character name and a slash: 23 levels give 23 × 201 = 4623 characters.
  static std::size_t Depth(int levels) { return static_cast<std::size_t>(levels) * (kName.size() + 1); }

 private:
  // Each level's name is 200 characters long.
  static inline const std::string kName = std::string(200, 'd');
  fs::path top_;
  int levels_;
};

TEST_F(CliFaultTest, ATreeDeeperThanThePathLimitIsCopiedAndMoved) {
  constexpr int kLevels = 23;
  // 23 × 201 = 4623, so the chain's length is fixed at compile time.
  static_assert(kLevels * 201 > 4470);
  // The chain must exceed PATH_MAX, so a whole-path call could not reach its bottom.
  ASSERT_GT(DeepChain::Depth(kLevels), static_cast<std::size_t>(PATH_MAX));
  for (const char* mode : {"--copy", "--move"}) {
    // Built anew for each mode. Each pass's destructors remove both trees when the pass ends.
    const DeepChain source_tree(Path("deep"), kLevels);
    const DeepChain target_tree(Path("deep-dst/deep"), kLevels);
    // The mode string is the file's content, so each pass's copy can be told from the last.
    source_tree.Write("bottom.txt", mode);
    const ProgramResult result =
        RunCli({mode, "--source", "deep", "--dest", "deep-dst", "--no-save-results"});
    EXPECT_EQ(result.status, 0) << mode << result.out;
    EXPECT_EQ(target_tree.Read("bottom.txt"), mode);
    // A move leaves no source file at the bottom; a copy leaves it in place.
    EXPECT_EQ(source_tree.Read("bottom.txt"), std::string(mode) == "--move" ? "(missing)" : mode);
  }
}

TEST_F(CliFaultTest, AJobFileOfAMillionLinesRunsSavesAndReopensInLittleMemory) {
  std::vector<std::string> lines = {"<Исходная_папка путь=\"" + Path("src").string() + "\">",
                                    "<Конечная_папка путь=\"" + Path("dst").string() + "\">",
                                    "<Папка путь=\"\">"};
  // other.txt is the only line whose file exists. Its info is empty, so it is the one line the run
  // has to do.
  lines.push_back("<Файл путь=\"\\other.txt\" размер=\"5 байт\" инфо=\"\">");
  for (int i = 0; i < 1000000; ++i)
    lines.push_back("<Файл путь=\"\\файл" + std::to_string(i) + ".txt\" размер=\"100 байт\" инфо=\"+\">");
  WriteJob("job.txt", lines);
  const ProgramResult run =
      RunCli({"--job", "job.txt", "--copy", "--no-rescan", "--results", "results.txt", "--quiet"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read("dst/src/other.txt"), "other");
  EXPECT_EQ(Verdict("\\other.txt"), "+");
  const ProgramResult reopened =
      RunCli({"--job", "results.txt", "--copy", "--no-rescan", "--results", "again.txt", "--quiet"});
  EXPECT_EQ(reopened.status, 0) << reopened.err;
  // Reopening the results and saving them again must give the same file, byte for byte.
  EXPECT_TRUE(Read("again.txt") == Read("results.txt"));
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's own bookkeeping would be measured too
  const auto size_kib = static_cast<long>(fs::file_size(Path("job.txt")) / 1024);
  // The run's peak resident memory must stay within four times the job file's size.
  EXPECT_LE(run.max_resident_kib, 4 * size_kib) << "a file of " << size_kib << " KiB";
  EXPECT_LE(reopened.max_resident_kib, 4 * size_kib);
#endif
}

}  // namespace
}  // namespace copier
