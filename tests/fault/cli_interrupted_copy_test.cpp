// copier-cli interrupted as a user's copy is: killed outright, cancelled, or meeting a bad disk while it
// replaces an earlier good copy. A run of the same command afterwards finds nothing half-done under a
// final name, and a good old copy is never lost to a new one that did not arrive whole.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/cli_folder.h"
#include "support/fault_injection.h"

namespace copier {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FaultInjection;
using test::Faults;
using test::ProgramResult;

constexpr std::size_t kSize = 2000000;
const std::vector<std::string> kCommand = {"--source", "src", "--dest",           "dst",
                                           "--chunk",  "1",   "--no-save-results"};

class CliInterruptedCopyTest : public testing::Test, public test::CliFolder {
 protected:
  CliInterruptedCopyTest() : CliFolder(COPIER_CLI_PATH) { Write("src/large.bin", source); }

  std::vector<std::string> Command(std::vector<std::string> more = {}) const {
    more.insert(more.begin(), kCommand.begin(), kCommand.end());
    return more;
  }

  // Started with the file's transfer slowed to a byte a call, and returned once its copy is under way.
  std::unique_ptr<test::RunningProgram> StartSlowly(const std::vector<std::string>& arguments,
                                                    Faults faults) const {
    const FaultInjection slow(faults.RefuseRename().RefuseKernelCopy(test::KernelCopies::kEvery));
    auto program = StartCli(arguments);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (slow.Fired().empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(100ms);
    return program;
  }

  // The names in the target folder, hidden ones too.
  std::vector<std::string> TargetNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Path("dst/src")))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  const std::string source = test::RandomBytes(kSize, 11);
};

// Killed, the run leaves no name behind; the same command again makes the copy whole. Where unnamed
// files are refused, the killed run's temporary name stays until the next run into that folder, which
// sees that its writer is gone, removes it and says so. A user's file whose name merely starts like one
// is copied as any other.
TEST_F(CliInterruptedCopyTest, AKilledCopyRunAgainEndsWhole) {
  Write("src/.copier-unfinished-notes", "notes");
  for (const bool unnamed_refused : {false, true}) {
    SCOPED_TRACE(unnamed_refused ? "named temporaries" : "unnamed files");
    fs::remove_all(Path("dst"));
    Faults faults({Path("dst/src/large.bin")});
    if (unnamed_refused) faults.RefuseTmpfile();
    auto program = StartSlowly(Command(), faults);
    program->Signal(SIGKILL);
    EXPECT_EQ(program->Wait().signal, SIGKILL);
    std::vector<std::string> left = TargetNames();
    std::erase(left, ".copier-unfinished-notes");
    ASSERT_EQ(left.size(), unnamed_refused ? 1u : 0u);
    if (unnamed_refused) {
      ASSERT_TRUE(left[0].starts_with(".copier-unfinished-")) << left[0];
    }

    const FaultInjection again(unnamed_refused ? Faults({}).RefuseTmpfile() : Faults({}));
    const ProgramResult rerun = RunCli(Command({"--skip-identical"}));
    EXPECT_EQ(rerun.status, 0) << rerun.out << rerun.err;
    EXPECT_TRUE(Read("dst/src/large.bin") == source) << "byte-identical";
    EXPECT_EQ(Read("dst/src/.copier-unfinished-notes"), "notes");
    EXPECT_EQ(TargetNames(), (std::vector<std::string>{".copier-unfinished-notes", "large.bin"}));
    if (unnamed_refused) {
      EXPECT_NE(rerun.out.find("Удален недописанный файл прерванного запуска: " + Path("dst/src").string() + "/" +
                               left[0]),
                std::string::npos)
          << rerun.out;
    }
  }
  const ProgramResult onward = RunCli({"--source", "dst", "--dest", "onward", "--no-save-results"});
  EXPECT_EQ(onward.status, 0) << onward.out;
  EXPECT_EQ(Read("onward/dst/src/.copier-unfinished-notes"), "notes");
}

// Replacing a good copy, a new one that does not arrive whole costs nothing: the old copy stays as it
// was through a read error, a full disk, and a cancel answered either way.
TEST_F(CliInterruptedCopyTest, AGoodCopyOutlivesAReplacementThatFails) {
  ASSERT_EQ(RunCli(Command()).status, 0);
  const std::string good = Read("dst/src/large.bin");
  ASSERT_TRUE(good == source);
  Write("src/large.bin", test::RandomBytes(kSize, 12));
  const struct {
    const char* name;
    Faults faults;
    std::vector<std::string> options;
    int status;
  } failing[] = {
      {"a read error", Faults({Path("src/large.bin")}).ReadEio(500000, 600000), {}, 1},
      {"a full disk", Faults({Path("dst/src/large.bin")}).WriteAfter(500000), {}, 1},
  };
  for (const auto& c : failing) {
    const FaultInjection faults(c.faults);
    const ProgramResult result = RunCli(Command({"--replace"}));
    EXPECT_EQ(result.status, c.status) << c.name << result.out;
    EXPECT_TRUE(Read("dst/src/large.bin") == good) << c.name;
    EXPECT_FALSE(faults.Fired().empty()) << c.name;
  }
  for (const char* answer : {"--delete-partial", "--keep-partial"}) {
    auto program = StartSlowly(Command({"--replace", answer}), Faults({Path("src/large.bin")}));
    program->Signal(SIGINT);
    const ProgramResult result = program->Wait();
    EXPECT_EQ(result.status, 2) << answer << result.err;
    EXPECT_TRUE(Read("dst/src/large.bin") == good) << answer;
  }
  EXPECT_EQ(TargetNames(), std::vector<std::string>{"large.bin"});
}

}  // namespace
}  // namespace copier
