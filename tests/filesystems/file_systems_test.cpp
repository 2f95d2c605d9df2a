// copier-cli onto and off the file systems users write to, made and mounted for each test: a Windows
// drive (NTFS through ntfs-3g, exFAT), copy-on-write disks (btrfs, xfs) and a network share (sshfs). Each
// case runs on each of them; one the machine cannot mount is reported as not run there.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/cli_folder.h"
#include "support/fault_injection.h"
#include "support/mounted_file_system.h"

namespace copier {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FileSystemKind;
using test::ProgramResult;

struct TreeFile {
  std::string path;
  std::string bytes;
  mode_t mode;
};

// A whole-second time with a fraction that only some file systems keep.
constexpr timespec kModified = {1600000000, 123456789};

const std::vector<TreeFile>& Tree() {
  static const std::vector<TreeFile> tree = {
      {"Документы/отчёт за май.txt", "отчёт", 0640},
      {"фото.jpg", test::RandomBytes(300000, 7), 0600},
      {"пусто", "", 0755},
  };
  return tree;
}

// A name the file system keeps for a moment while it writes a file: the program's own, never a user's.
bool IsProgramsTemporary(const std::string& name) {
  return name.starts_with(".copier-unfinished-");
}

class FileSystemTest : public testing::TestWithParam<FileSystemKind>, public test::CliFolder {
 protected:
  FileSystemTest() : CliFolder(COPIER_CLI_PATH) {}

  void SetUp() override { Mount(); }

  void Mount() {
    mounted_.reset();
    fs::remove_all(Path("work"));
    fs::create_directories(Path("work"));
    std::string why_not;
    mounted_ = test::MountedFileSystem::Mount(GetParam(), Path("work"), Path("fs"), why_not);
    if (!mounted_) GTEST_SKIP() << Traits().name << " is not tested on this machine: " << why_not;
  }

  const test::FileSystemTraits& Traits() const { return test::TraitsOf(GetParam()); }

  void WriteTree(const std::string& folder) const {
    for (const TreeFile& file : Tree()) {
      const fs::path path = Path(folder + "/" + file.path);
      Write(folder + "/" + file.path, file.bytes);
      chmod(path.c_str(), file.mode);
      const timespec times[2] = {kModified, kModified};
      utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
  }

  // The tree arrived whole: every byte, the time to the second, the mode where the file system keeps
  // modes; and nothing else beside it, no temporary of the program's.
  void ExpectTree(const std::string& folder) const {
    for (const TreeFile& file : Tree()) {
      const fs::path path = Path(folder + "/" + file.path);
      ASSERT_TRUE(fs::is_regular_file(path)) << path;
      EXPECT_TRUE(Read(folder + "/" + file.path) == file.bytes) << path;
      struct stat status {};
      ASSERT_EQ(stat(path.c_str(), &status), 0);
      EXPECT_EQ(status.st_mtim.tv_sec, kModified.tv_sec) << path;
      if (Traits().keeps_modes) {
        EXPECT_EQ(status.st_mode & 07777, file.mode) << path;
      }
    }
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"Документы", "пусто", "фото.jpg"}));
  }

  std::vector<std::string> NamesIn(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Path(folder)))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ProgramResult Run(std::vector<std::string> arguments) const {
    arguments.push_back("--no-save-results");
    return RunCli(arguments);
  }

  std::unique_ptr<test::MountedFileSystem> mounted_;
};

std::string Said(const ProgramResult& result) {
  return "exit " + std::to_string(result.status) + "\n" + result.out + result.err;
}

TEST_P(FileSystemTest, Copy) {
  WriteTree("src");
  const ProgramResult copy = Run({"--source", "src", "--dest", "fs/dst"});
  EXPECT_EQ(copy.status, 0) << Said(copy);
  ExpectTree("fs/dst/src");
}

// Nothing of an identical target is read again: every read of a source would fail.
TEST_P(FileSystemTest, RerunSkipsIdentical) {
  WriteTree("src");
  ASSERT_EQ(Run({"--source", "src", "--dest", "fs/dst"}).status, 0);
  std::vector<fs::path> sources;
  for (const TreeFile& file : Tree())
    sources.push_back(Path("src/" + file.path));
  const test::FaultInjection unreadable(test::Faults(sources).ReadEio(0, 1 << 30));
  const ProgramResult rerun = Run({"--source", "src", "--dest", "fs/dst", "--skip-identical"});
  EXPECT_EQ(rerun.status, 0) << Said(rerun);
  EXPECT_TRUE(unreadable.Fired().empty()) << "a source was read";
  ExpectTree("fs/dst/src");
}

TEST_P(FileSystemTest, Replace) {
  WriteTree("src");
  ASSERT_EQ(Run({"--source", "src", "--dest", "fs/dst"}).status, 0);
  Write("src/фото.jpg", "новое");
  const ProgramResult replace = Run({"--source", "src", "--dest", "fs/dst", "--replace"});
  EXPECT_EQ(replace.status, 0) << Said(replace);
  EXPECT_EQ(Read("fs/dst/src/фото.jpg"), "новое");
  EXPECT_EQ(NamesIn("fs/dst/src"), (std::vector<std::string>{"Документы", "пусто", "фото.jpg"}));
}

TEST_P(FileSystemTest, MoveOnto) {
  WriteTree("src");
  const ProgramResult move = Run({"--move", "--source", "src", "--dest", "fs/dst"});
  EXPECT_EQ(move.status, 0) << Said(move);
  ExpectTree("fs/dst/src");
  EXPECT_FALSE(Exists("src"));
}

TEST_P(FileSystemTest, MoveOff) {
  WriteTree("fs/src");
  const ProgramResult move = Run({"--move", "--source", "fs/src", "--dest", "back"});
  EXPECT_EQ(move.status, 0) << Said(move);
  for (const TreeFile& file : Tree())
    EXPECT_TRUE(Read("back/src/" + file.path) == file.bytes) << file.path;
  EXPECT_FALSE(Exists("fs/src"));
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// What a drive does not keep by design is said once, not failed: exFAT keeps no owners and makes no
// links, an sshfs share gives a link's times to what it points to, and neither keeps extended attributes.
// The data arrives all the same; a move keeps the source of a link that could not be made, and of a file
// whose attributes could not be given, which would be lost.
TEST_P(FileSystemTest, WhatTheDriveDoesNotKeep) {
  for (const bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    fs::remove_all(Path("fs/dst"));
    for (const char* name : {"a.txt", "b.txt"}) {
      Write(std::string("src/") + name, name);
      ASSERT_EQ(chown(Path(std::string("src/") + name).c_str(), 65534, 65534), 0);
    }
    Write("src/noted.txt", "noted");
    ASSERT_EQ(setxattr(Path("src/noted.txt").c_str(), "user.note", "hello", 5, 0), 0);
    fs::create_symlink("a.txt", Path("src/link"));
    // Over sftp, the times of a link are set on what it points to, or fail where that is missing.
    fs::create_symlink("../nowhere", Path("src/dangling"));
    std::vector<std::string> command = {"--source", "src", "--dest", "fs/dst"};
    if (move) command.push_back("--move");
    const ProgramResult run = Run(command);
    EXPECT_EQ(Read("fs/dst/src/a.txt"), "a.txt");
    EXPECT_EQ(Read("fs/dst/src/b.txt"), "b.txt");
    EXPECT_EQ(Read("fs/dst/src/noted.txt"), "noted");
    const bool keeps_all = GetParam() != FileSystemKind::kExfat;
    const bool keeps_attributes = Traits().keeps_attributes;
    EXPECT_EQ(Count(run.out, "Конечная файловая система не хранит: владельцев файлов"), keeps_all ? 0u : 1u)
        << run.out;
    EXPECT_EQ(Count(run.out, "Конечная файловая система не хранит: символьные ссылки"), keeps_all ? 0u : 1u)
        << run.out;
    const bool link_times_reach_the_target = GetParam() == FileSystemKind::kSshfs;
    EXPECT_EQ(Count(run.out, "Конечная файловая система не хранит: время и владельцев символьных ссылок"),
              link_times_reach_the_target ? 1u : 0u)
        << run.out;
    EXPECT_EQ(Count(run.out, "Конечная файловая система не хранит: расширенные атрибуты"),
              keeps_attributes ? 0u : 1u)
        << run.out;
    if (keeps_attributes) {
      char value[16] = {};
      EXPECT_EQ(getxattr(Path("fs/dst/src/noted.txt").c_str(), "user.note", value, sizeof value), 5);
      EXPECT_EQ(std::string(value), "hello");
    }
    EXPECT_EQ(fs::is_symlink(Path("fs/dst/src/link")), keeps_all);
    EXPECT_EQ(fs::is_symlink(Path("fs/dst/src/dangling")), keeps_all);
    if (!move || (keeps_all && keeps_attributes)) {
      EXPECT_EQ(run.status, 0) << Said(run);
      EXPECT_EQ(run.err.find("noted.txt"), std::string::npos) << run.err;
      fs::remove_all(Path("src"));
      continue;
    }
    EXPECT_EQ(run.status, 1) << Said(run);
    EXPECT_FALSE(Exists("src/a.txt"));
    EXPECT_EQ(fs::is_symlink(Path("src/link")), !keeps_all) << "kept";
    EXPECT_EQ(fs::is_symlink(Path("src/dangling")), !keeps_all) << "kept";
    if (!keeps_all) {
      EXPECT_NE(run.err.find(
                    "link — Не удалены файлы: исходный файл оставлен: конечная файловая система не хранит"),
                std::string::npos)
          << run.err;
    }
    EXPECT_EQ(Exists("src/noted.txt"), !keeps_attributes) << "kept";
    if (!keeps_attributes) {
      EXPECT_NE(run.err.find("noted.txt — Не удалены файлы: исходный файл оставлен: в копии нет расширенных "
                             "атрибутов: user.note (Operation not supported)"),
                std::string::npos)
          << run.err;
    }
    fs::remove_all(Path("src"));
  }
}

// A move deletes a source only once its copy is reported where it goes. On FUSE and network file systems a
// sync of the whole file system proves nothing, so each copy is flushed by its own descriptor before it
// is named; elsewhere the file system's sync stands for all. Either failing keeps the source.
TEST_P(FileSystemTest, MoveWhoseCopyIsNotFlushed) {
  Write("src/a.txt", "a");
  const test::FaultInjection unflushed(test::Faults({Path("fs/dst/src/a.txt")}).FailFsync());
  const ProgramResult move = Run({"--move", "--source", "src", "--dest", "fs/dst"});
  EXPECT_EQ(move.status, 1) << Said(move);
  EXPECT_EQ(Read("src/a.txt"), "a");
  EXPECT_NE(move.err.find("a.txt — "), std::string::npos) << move.err;
  EXPECT_NE(move.err.find("копия не записана на диск: Input/output error"), std::string::npos) << move.err;
  EXPECT_EQ(unflushed.Fired(), std::vector<std::string>{Traits().is_fuse ? "fsync" : "syncfs"});
}

// A name a Windows drive cannot hold fails its own file with a reason that says so; the move keeps its
// source and goes on with the rest. Elsewhere the name is copied as any other.
TEST_P(FileSystemTest, RefusedName) {
  Write("src/вопрос?.txt", "??");
  Write("src/ответ.txt", "!");
  const ProgramResult move =
      RunCli({"--move", "--source", "src", "--dest", "fs/dst", "--results", Path("results.txt").string()});
  EXPECT_EQ(Read("fs/dst/src/ответ.txt"), "!");
  EXPECT_FALSE(Exists("src/ответ.txt"));
  if (!Traits().refuses_windows_names) {
    EXPECT_EQ(move.status, 0) << Said(move);
    EXPECT_EQ(Read("fs/dst/src/вопрос?.txt"), "??");
    return;
  }
  EXPECT_EQ(move.status, 1) << Said(move);
  EXPECT_EQ(Read("src/вопрос?.txt"), "??") << "the source stays";
  EXPECT_NE(move.err.find("\n   вопрос?.txt — Невозможно создать файлы: имя «вопрос?.txt» недопустимо на этом диске: "
                          "знак «?»"),
            std::string::npos)
      << move.err;
  EXPECT_NE(JobText("results.txt").find("<Файл путь=\"\\вопрос?.txt\" размер=\"2 байта\" инфо=\"-\">"),
            std::string::npos)
      << JobText("results.txt");
  EXPECT_EQ(NamesIn("fs/dst/src"), std::vector<std::string>{"ответ.txt"});
}

// Where letter case is folded, a second name that differs only in case would land on the first one's
// copy: asked to replace, to skip an identical target (both of one size and time here) or neither, it
// fails and keeps its source, and the first copy stays as it came.
TEST_P(FileSystemTest, CaseCollision) {
  for (const char* option : {"--replace", "--skip-identical", "--verify"}) {
    SCOPED_TRACE(option);
    fs::remove_all(Path("fs/dst"));
    fs::remove_all(Path("src"));
    for (const auto& [name, bytes] : {std::pair{"readme.txt", "first"}, std::pair{"README.TXT", "other"}}) {
      Write(std::string("src/") + name, bytes);
      const timespec times[2] = {kModified, kModified};
      utimensat(AT_FDCWD, Path(std::string("src/") + name).c_str(), times, 0);
    }
    const ProgramResult move = Run({"--move", option, "--source", "src", "--dest", "fs/dst"});
    if (!Traits().folds_case) {
      EXPECT_EQ(move.status, 0) << Said(move);
      EXPECT_EQ(Read("fs/dst/src/readme.txt"), "first");
      EXPECT_EQ(Read("fs/dst/src/README.TXT"), "other");
      continue;
    }
    EXPECT_EQ(move.status, 1) << Said(move);
    const std::vector<std::string> kept = NamesIn("src");
    ASSERT_EQ(kept.size(), 1u) << "one source moved, one kept";
    const std::vector<std::string> copied = NamesIn("fs/dst/src");
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NE(Read("src/" + kept[0]), Read("fs/dst/src/" + copied[0])) << "both contents kept";
    EXPECT_NE(move.err.find("\n   " + kept[0] + " — Невозможно создать файлы: на этом диске «" + copied[0] +
                            "» и «" + kept[0] + "» — одно имя: регистр букв не различается"),
              std::string::npos)
        << move.err;
  }
}

// Ctrl-C in the middle of a large file leaves no part of it on the drive, under its name or another, and
// the same command again makes the copy whole.
TEST_P(FileSystemTest, CtrlCInALargeFile) {
  const std::string large = test::RandomBytes(4000000, 9);
  Write("src/large.bin", large);
  std::vector<std::string> command = {"--source", "src", "--dest", "fs/dst"};
  {
    const test::FaultInjection slow(test::SlowTransferOf(Path("src/large.bin")));
    std::vector<std::string> slowly = command;
    slowly.insert(slowly.end(), {"--chunk", "1"});
    const auto program = StartCli(slowly);
    WaitUntilUnderWay("fs/dst/src");
    std::this_thread::sleep_for(200ms);
    program->Signal(SIGINT);
    const std::optional<ProgramResult> cancelled = program->WaitAtMost(60s);
    ASSERT_TRUE(cancelled) << "Ctrl-C must end the run";
    EXPECT_EQ(cancelled->status, 2) << Said(*cancelled);
    EXPECT_TRUE(NamesIn("fs/dst/src").empty()) << NamesIn("fs/dst/src").front();
  }
  const ProgramResult again = Run(command);
  EXPECT_EQ(again.status, 0) << Said(again);
  EXPECT_TRUE(Read("fs/dst/src/large.bin") == large);
  EXPECT_EQ(NamesIn("fs/dst/src"), std::vector<std::string>{"large.bin"});
}

std::string NameOf(const testing::TestParamInfo<FileSystemKind>& kind) {
  return test::TraitsOf(kind.param).name;
}

INSTANTIATE_TEST_SUITE_P(On, FileSystemTest, testing::ValuesIn(test::AllFileSystemKinds()), NameOf);

// The share goes away while a large file is on its way: the run neither hangs nor ends well, no final
// name on the server holds less than its source did, and a move keeps every source whose copy did not
// reach the server whole.
class ShareTest : public FileSystemTest {
 protected:
  void SetUp() override {}  // mounted afresh for each of its runs
};

TEST_P(ShareTest, KilledMidCopyAndMidMove) {
  const std::string large = test::RandomBytes(4000000, 10);
  for (const bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    Mount();
    if (IsSkipped()) return;
    fs::remove_all(Path("src"));
    Write("src/a.txt", "a");
    Write("src/b.txt", "b");
    Write("src/large.bin", large);
    const test::FaultInjection slow(test::SlowTransferOf(Path("src/large.bin")));
    std::vector<std::string> command = {"--source", "src", "--dest", "fs/dst", "--chunk", "1", "--no-save-results"};
    if (move) command.push_back("--move");
    const auto program = StartCli(command);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (slow.Fired().empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    ASSERT_FALSE(slow.Fired().empty()) << "the large file never started";
    std::this_thread::sleep_for(200ms);
    mounted_->KillClient();
    const std::optional<ProgramResult> ended = program->WaitAtMost(60s);
    ASSERT_TRUE(ended) << "the run hangs on a share that went away";
    EXPECT_EQ(ended->status, 1) << Said(*ended);
    EXPECT_TRUE(Exists("src/large.bin")) << "its copy never arrived";
    const fs::path served = mounted_->ServerFolder() / "dst/src";
    for (const auto& entry : fs::directory_iterator(served)) {
      const std::string name = entry.path().filename().string();
      if (IsProgramsTemporary(name)) continue;
      const std::string original = name == "large.bin" ? large : name == "a.txt" ? "a" : "b";
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_TRUE(held == original) << name << " is under its name, partly";
    }
    for (const char* name : {"a.txt", "b.txt"}) {
      if (move && !Exists(std::string("src/") + name)) {
        EXPECT_TRUE(fs::exists(served / name)) << name << " moved to nowhere";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(On, ShareTest, testing::Values(FileSystemKind::kSshfs), NameOf);

}  // namespace
}  // namespace copier
