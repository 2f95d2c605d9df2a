// The transfer meeting real failures of the system: unreadable regions, a full disk, a short write, a
// failed sync or close. The preload library makes the calls fail; each test proves its fault fired.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/transfer.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"
#include "support/fault_injection.h"
#include "support/one_block.h"

namespace copier {
namespace {

using test::FaultInjection;
using test::Faults;
using test::kChunk;
using test::OneBlock;
using test::Pattern;
using test::WriteMode;

constexpr std::int64_t kMiB = 1 << 20;
constexpr std::int64_t kBadStart = 300000;
constexpr std::int64_t kBadEnd = kBadStart + 65536;

// The user's answer in the read-error window: bridge `skip` bytes per error, ask again only after 16.
ReadErrorPolicy Bridge(std::int64_t skip) {
  return {true, skip, 16, false};
}
ReadErrorPolicy Cancel() {
  return {false, 1, 1, true};
}

class TransferFaultTest : public testing::Test, public OneBlock {
 protected:
  // Steps until the line is done, as the driver's ticks would.
  TransferResult RunFile() {
    TransferResult result = Step(TransferMode::Start);
    while (result == TransferResult::SliceUsedUp)
      result = Step(TransferMode::Continue);
    return result;
  }
  std::filesystem::path Source(std::string_view name) const {
    return temp.OsChild("src\\" + std::string(name));
  }
  std::filesystem::path Target(std::string_view name) const {
    return temp.OsChild("dst\\src\\" + std::string(name));
  }
};

TEST_F(TransferFaultTest, BridgedRegionBecomesZerosAndTheCopyKeepsTheSourceSize) {
  const std::string bytes = Pattern(kMiB);
  AddFile("\\damaged.bin", bytes);
  window.read_error_answers.push_back(Bridge(4096));
  const FaultInjection faults(Faults({Source("damaged.bin")}).ReadEio(kBadStart, kBadEnd));
  EXPECT_EQ(RunFile(), TransferResult::LineDone);
  EXPECT_EQ(Info(), "+");
  EXPECT_EQ(window.read_error_paths, std::vector<std::string>{temp.Child("src\\damaged.bin")})
      << "asked once";
  const std::string copy = temp.ReadFile("dst\\src\\damaged.bin");
  ASSERT_EQ(copy.size(), bytes.size());
  EXPECT_EQ(copy.substr(0, kBadStart), bytes.substr(0, kBadStart));
  EXPECT_EQ(copy.substr(kBadStart, kBadEnd - kBadStart), std::string(kBadEnd - kBadStart, '\0'));
  EXPECT_EQ(copy.substr(kBadEnd), bytes.substr(kBadEnd));
  EXPECT_EQ(state.Counters.BytesDone, kMiB);
  EXPECT_FALSE(faults.Fired().empty());
}

TEST_F(TransferFaultTest, BridgingNeverMakesTheCopyLongerThanTheSource) {
  const std::string bytes = Pattern(100000);
  AddFile("\\tail.bin", bytes);
  window.read_error_answers.push_back(Bridge(65536));
  const FaultInjection faults(Faults({Source("tail.bin")}).ReadEio(90000, 200000));
  EXPECT_EQ(RunFile(), TransferResult::LineDone);
  EXPECT_EQ(std::filesystem::file_size(Target("tail.bin")), bytes.size());
  EXPECT_FALSE(faults.Fired().empty());
}

TEST_F(TransferFaultTest, WithoutBridgingTheDamagedFileFailsAndItsBytesAreNotDone) {
  AddFile("\\first.bin", Pattern(kMiB));
  window.read_error_answers.push_back(Cancel());
  const FaultInjection faults(
      Faults({Source("first.bin"), Source("second.bin")}).ReadEio(kBadStart, kBadEnd));
  EXPECT_EQ(RunFile(), TransferResult::LineDone);
  EXPECT_EQ(Info(), "-");
  EXPECT_TRUE(Logged(LogCategory::DamagedFiles));
  EXPECT_EQ(state.Counters.BytesDone, 0);
  EXPECT_EQ(state.ErrorList.back(),
            "Не обработаны файлы из-за их повреждений: first.bin: обработано 292,969 Кбайт (300000 байт) из "
            "1,000 Мбайт (1048576 байт)"_cp);

  // "Отмена" turned bridging off for the rest of the operation: the next damaged file fails unasked.
  AddFile("\\second.bin", Pattern(kMiB));
  EXPECT_EQ(RunFile(), TransferResult::LineDone);
  EXPECT_EQ(Info(), "-");
  EXPECT_EQ(window.read_error_paths.size(), 1u);
  EXPECT_EQ(state.ErrorList.size(), 2u);
  EXPECT_GE(faults.Fired().size(), 2u);
}

TEST_F(TransferFaultTest, AMoveThatCannotWriteOrSyncNeverTakesItsSource) {
  window.options.Mode = OperationMode::Move;
  const struct {
    const char* name;
    Faults (*faults)(const std::filesystem::path& target);
  } cases[] = {
      {"a full disk", [](const auto& t) { return Faults({t}).WriteAfter(100000); }},
      {"a short write", [](const auto& t) { return Faults({t}).WriteAfter(100000, WriteMode::kShort); }},
      {"a failed sync", [](const auto& t) { return Faults({t}).FailFsync(); }},
      {"a failed close", [](const auto& t) { return Faults({t}).FailClose(); }},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.name) + ".bin";
    const std::string bytes = Pattern(3 * kChunk);
    temp.MakeFolder("dst\\src");
    AddFile("\\" + name, bytes);
    const FaultInjection faults(c.faults(Target(name)));
    EXPECT_EQ(RunFile(), TransferResult::LineDone) << c.name;
    EXPECT_EQ(Info(), "-") << c.name;
    EXPECT_TRUE(Logged(LogCategory::FilesNotCreated)) << c.name;
    EXPECT_EQ(temp.ReadFile("src\\" + name), bytes) << c.name << ": the source stays whole";
    EXPECT_EQ(state.Counters.FilesDone, 0) << c.name;
    EXPECT_FALSE(faults.Fired().empty()) << c.name;
  }
  EXPECT_EQ(state.Counters.BytesDone, 0) << "a failed file's bytes are not done";
}

TEST_F(TransferFaultTest, ACopyWhoseCloseFailsIsNotDone) {
  temp.MakeFolder("dst\\src");
  AddFile("\\closed.bin", Pattern(1000));
  const FaultInjection faults(Faults({Target("closed.bin")}).FailClose());
  EXPECT_EQ(RunFile(), TransferResult::LineDone);
  EXPECT_EQ(Info(), "-");
  EXPECT_EQ(faults.Fired(), std::vector<std::string>{"close"});
}

TEST_F(TransferFaultTest, AMovedFileWithBridgedPartsKeepsItsSource) {
  window.options.Mode = OperationMode::Move;
  const std::string bytes = Pattern(kMiB);
  AddFile("\\damaged.bin", bytes);
  window.read_error_answers.push_back(Bridge(65536));
  {
    const FaultInjection faults(Faults({Source("damaged.bin")}).ReadEio(kBadStart, kBadEnd));
    EXPECT_EQ(RunFile(), TransferResult::LineDone);
    EXPECT_FALSE(faults.Fired().empty());
  }
  // No delete was tried, and the move is not done: the log says so under the damaged files, and the "-"
  // makes a re-run of the results file try the move again.
  EXPECT_EQ(Info(), "-");
  EXPECT_EQ(state.Counters.FilesDone, 0);
  EXPECT_FALSE(Logged(LogCategory::FilesNotDeleted));
  EXPECT_FALSE(Logged(LogCategory::FilesDone));
  EXPECT_EQ(state.ErrorList.size(), 1u);
  EXPECT_TRUE(Logged(LogCategory::DamagedFiles));
  EXPECT_EQ(temp.ReadFile("src\\damaged.bin"), bytes);
}

TEST_F(TransferFaultTest, ASourceThatCannotBeDeletedIsDoneButStays) {
  window.options.Mode = OperationMode::Move;
  AddFile("\\stuck.bin", "stuck");
  const FaultInjection faults(Faults({Source("stuck.bin")}).FailUnlink());
  EXPECT_EQ(RunFile(), TransferResult::LineDone);
  EXPECT_EQ(Info(), "+");
  EXPECT_TRUE(Logged(LogCategory::FilesDone));
  EXPECT_TRUE(Logged(LogCategory::FilesNotDeleted));
  EXPECT_EQ(temp.ReadFile("dst\\src\\stuck.bin"), "stuck");
  EXPECT_EQ(faults.Fired(), std::vector<std::string>{"unlink"});
}

}  // namespace
}  // namespace copier
