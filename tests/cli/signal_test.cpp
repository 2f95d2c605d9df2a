// copier-cli stopped from outside while it writes a large file: a closed terminal, a termination request,
// repeated Ctrl-C, a signal meant for nothing in particular, a log reader that went away. None may leave a
// part-written file under its final name, where a later run would take it for a finished copy.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/cli_folder.h"
#include "support/fault_injection.h"

namespace copier {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ProgramResult;

constexpr std::size_t kLargeSize = 20000000;
constexpr std::size_t kPipedSize = 100000;

class SignalTest : public testing::Test, public test::CliFolder {
 protected:
  SignalTest() : CliFolder(COPIER_CLI_PATH) {}

  // One byte a chunk, through the buffer: the file takes long enough to be interrupted.
  std::unique_ptr<test::RunningProgram> StartLargeCopy(const std::string& mode, const std::string& interval) {
    if (!Exists("src/large.bin")) Write("src/large.bin", test::RandomBytes(kLargeSize, 7));
    std::vector<std::string> arguments = {"--source", "src",        "--dest",  "dst",
                                          "--chunk",  "1",          "--interval", interval,
                                          "--no-save-results"};
    if (!mode.empty()) arguments.push_back(mode);
    auto program = StartCli(arguments);
    WaitUntilUnderWay("dst/src");
    return program;
  }

  void ExpectSourceWholeAndNoPartialTarget(const std::string& name) const {
    EXPECT_FALSE(Exists("dst/src/large.bin")) << name;
    EXPECT_EQ(fs::file_size(Path("src/large.bin")), kLargeSize) << name;
  }

 private:
  // Every copy goes through the buffer, and the large file is never renamed.
  const test::FaultInjection slow_{test::SlowTransferOf(Path("src/large.bin"))};
};

// A closed terminal and a termination request cancel as Ctrl-C does: the operation ends, says so, and
// the partly written file goes.
TEST_F(SignalTest, HangUpAndTerminateCancelTheOperation) {
  const struct {
    const char* name;
    int signal;
    const char* mode;
  } cases[] = {
      {"SIGHUP during a copy", SIGHUP, ""},
      {"SIGHUP during a move", SIGHUP, "--move"},
      {"SIGTERM during a move", SIGTERM, "--move"},
  };
  for (const auto& c : cases) {
    fs::remove_all(Path("dst"));
    const auto program = StartLargeCopy(c.mode, "50");
    program->Signal(c.signal);
    const ProgramResult result = program->Wait();
    EXPECT_EQ(result.status, 2) << c.name << result.err;
    EXPECT_NE(result.out.find("Операция отменена пользователем!"), std::string::npos) << c.name;
    ExpectSourceWholeAndNoPartialTarget(c.name);
  }
}

// Signals that end the program on the spot still take the partly written file along: a third Ctrl-C
// within one long tick, and signals whose default is to end the program.
TEST_F(SignalTest, SignalsThatEndTheProgramAtOnceLeaveNoPartialFile) {
  const struct {
    const char* name;
    int signal;
    int count;
  } cases[] = {
      {"a third SIGINT", SIGINT, 3},
      {"SIGUSR1", SIGUSR1, 1},
      {"SIGALRM", SIGALRM, 1},
  };
  for (const auto& c : cases) {
    fs::remove_all(Path("dst"));
    // A long slice holds the interrupts within one tick, so that they are seen as they arrive.
    const auto program = StartLargeCopy("", "3000");
    for (int i = 0; i < c.count; ++i) {
      program->Signal(c.signal);
      std::this_thread::sleep_for(50ms);
    }
    const ProgramResult result = program->Wait();
    EXPECT_EQ(result.signal, c.signal) << c.name << result.err;
    ExpectSourceWholeAndNoPartialTarget(c.name);
  }
}

// `| head -1` closes the log's reader after the first line: the log stops, the operation goes on to its
// end, and no file is cut off.
TEST_F(SignalTest, ALogReaderThatGoesAwayStopsOnlyTheLog) {
  // Four bytes a chunk, through the buffer: each file takes a while, so the log's reader is long gone when
  // the first one is logged, in the middle of the operation.
  Write("src/a.bin", test::RandomBytes(kPipedSize, 8));
  Write("src/b.bin", test::RandomBytes(kPipedSize, 9));
  const ProgramResult result = test::RunProgram(
      "/bin/bash",
      {"-c", "\"$0\" \"$@\" | head -1; exit ${PIPESTATUS[0]}", COPIER_CLI_PATH, "--program-folder",
       Path("program").string(), "--source", "src", "--dest", "dst", "--chunk", "4", "--no-save-results"},
      root);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Read("dst/src/a.bin"), Read("src/a.bin"));
  EXPECT_EQ(Read("dst/src/b.bin"), Read("src/b.bin"));
}

}  // namespace
}  // namespace copier
