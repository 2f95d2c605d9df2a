// copier-cli where `cp -a` sets what a user expects: special files made anew, files that other programs
// hold locked, and copies kept on file systems that keep coarser times.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cli_folder.h"

namespace copier {
namespace {

using test::ProgramResult;

class AsCpTest : public testing::Test, public test::CliFolder {
 protected:
  AsCpTest() : CliFolder(COPIER_CLI_PATH) {}

  ProgramResult Cli(std::vector<std::string> arguments) {
    arguments.push_back("--no-save-results");
    return RunCli(arguments);
  }
};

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

}  // namespace
}  // namespace copier
