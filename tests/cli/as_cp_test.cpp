// copier-cli where `cp -a` sets what a user expects: special files made anew, files that other programs
// hold locked, and copies kept on file systems that keep coarser times.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_folder.h"

namespace copier {
namespace {

namespace fs = std::filesystem;
using test::ProgramResult;

class AsCpTest : public testing::Test, public test::CliFolder {
 protected:
  AsCpTest() : CliFolder(COPIER_CLI_PATH) {}

  ProgramResult Cli(std::vector<std::string> arguments) {
    arguments.push_back("--no-save-results");
    return RunCli(arguments);
  }

  struct stat StatusOf(const std::string& relative) const {
    struct stat status {};
    EXPECT_EQ(lstat(Path(relative).c_str(), &status), 0) << relative;
    return status;
  }

  void SetModified(const std::string& relative, std::int64_t seconds, std::int64_t nanoseconds) const {
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << relative;
  }
};

// A socket is a name a program binds to; the copy is such a name too, bound by nobody, with the socket's
// mode and times, and a move takes the name away from the source.
TEST_F(AsCpTest, ASocketIsMadeAnew) {
  for (const std::string mode : {"--copy", "--move"}) {
    fs::remove_all(Path("dst"));
    fs::remove_all(Path("src"));
    Write("src/a.txt", "a");
    ASSERT_EQ(mknod(Path("src/socket").c_str(), S_IFSOCK | 0640, 0), 0);
    SetModified("src/socket", 1200000000, 5);
    const ProgramResult result = Cli({mode, "--source", "src", "--dest", "dst"});
    EXPECT_EQ(result.status, 0) << mode << result.out << result.err;
    const struct stat copy = StatusOf("dst/src/socket");
    EXPECT_TRUE(S_ISSOCK(copy.st_mode)) << mode;
    EXPECT_EQ(copy.st_mode & 07777, 0640u) << mode;
    EXPECT_EQ(copy.st_mtim.tv_sec, 1200000000) << mode;
    EXPECT_EQ(copy.st_mtim.tv_nsec, 5) << mode;
    EXPECT_EQ(Exists("src/socket"), mode == "--copy") << mode;
  }
}

// Another program's advisory lock (`flock -x`, as a database or a mail reader holds it) is its own
// business: the file is read as `cp` reads it.
TEST_F(AsCpTest, AFileThatAnotherProgramHoldsLockedIsCopied) {
  Write("src/locked.db", "data");
  const int holder = open(Path("src/locked.db").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const ProgramResult copy = Cli({"--source", "src", "--dest", "dst"});
  close(holder);
  EXPECT_EQ(copy.status, 0) << copy.out << copy.err;
  EXPECT_EQ(Read("dst/src/locked.db"), "data");
}

// An ext2 file system with 128-byte inodes, which keep times in whole seconds, made in an image and
// loop-mounted for one test, and removed with it. Making and mounting it needs root and loop devices.
class WholeSecondsFileSystem {
 public:
  WholeSecondsFileSystem(const fs::path& image, const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder);
    const ProgramResult steps[] = {
        test::RunProgram("/usr/bin/truncate", {"-s", "16M", image.string()}, "/"),
        test::RunProgram("/usr/sbin/mkfs.ext2", {"-q", "-F", "-I", "128", image.string()}, "/"),
        test::RunProgram("/usr/bin/mount", {"-o", "loop", image.string(), folder.string()}, "/"),
    };
    mounted_ = true;
    for (const ProgramResult& step : steps) {
      mounted_ = mounted_ && step.status == 0;
      why_not_ += step.err;
    }
  }
  WholeSecondsFileSystem(const WholeSecondsFileSystem&) = delete;
  WholeSecondsFileSystem& operator=(const WholeSecondsFileSystem&) = delete;
  ~WholeSecondsFileSystem() {
    if (mounted_) test::RunProgram("/usr/bin/umount", {folder_.string()}, "/");
  }

  bool Mounted() const { return mounted_; }
  const std::string& WhyNot() const { return why_not_; }

 private:
  fs::path folder_;
  bool mounted_ = false;
  std::string why_not_;
};

// ext2 with 128-byte inodes keeps whole seconds: a run again over a finished copy there still finds every
// target in place, and a change by a whole second is still a change.
TEST_F(AsCpTest, SkipIdenticalFindsTheCopiesOnAFileSystemOfWholeSeconds) {
  const WholeSecondsFileSystem ext2(Path("ext2.img"), Path("ext2"));
  if (!ext2.Mounted()) GTEST_SKIP() << "no ext2 image could be made and mounted here: " << ext2.WhyNot();
  Write("src/a.txt", "a");
  Write("src/b.txt", "b");
  SetModified("src/a.txt", 1700000000, 999999999);
  SetModified("src/b.txt", 1700000000, 1);
  const ProgramResult copy = Cli({"--source", "src", "--dest", "ext2"});
  ASSERT_EQ(copy.status, 0) << copy.err;
  ASSERT_EQ(StatusOf("ext2/src/a.txt").st_mtim.tv_nsec, 0) << "the file system keeps whole seconds";

  const ProgramResult again = Cli({"--source", "src", "--dest", "ext2", "--skip-identical"});
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_NE(again.out.find("Обработаны файлы:\n   a.txt\n   b.txt\n"), std::string::npos) << again.out;

  SetModified("src/b.txt", 1700000001, 0);
  const ProgramResult changed = Cli({"--source", "src", "--dest", "ext2", "--skip-identical"});
  EXPECT_EQ(changed.status, 1);
  EXPECT_NE(changed.out.find("Такие файлы уже существуют:\n   b.txt\n"), std::string::npos) << changed.out;
}

}  // namespace
}  // namespace copier
