// The transfer meeting real failures of the system: unreadable regions, a full disk, a short write, a
// failed sync or close. The preload library makes the calls fail; each test proves its fault fired.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/created_folders.h"
#include "engine/operation_log.h"
#include "engine/source_deletion.h"
#include "engine/transfer.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"
#include "support/fault_injection.h"
#include "support/one_block.h"

namespace copier {
namespace {

using test::AttributeRefusal;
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

TEST_F(TransferFaultTest, AMoveThatCannotWriteNeverTakesItsSource) {
  window.options.Mode = OperationMode::Move;
  // The source is not renamed: the move copies it.
  const struct {
    const char* name;
    Faults (*faults)(const std::filesystem::path& target);
  } cases[] = {
      {"a full disk", [](const auto& t) { return Faults({t}).WriteAfter(100000).RefuseRename(); }},
      {"a short write",
       [](const auto& t) { return Faults({t}).WriteAfter(100000, WriteMode::kShort).RefuseRename(); }},
      {"a failed close", [](const auto& t) { return Faults({t}).FailClose().RefuseRename(); }},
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

// A move across file systems deletes a source only once its copy is on the disk: the sources of a tick's
// files go after one sync of the target file system, not one sync a file, in the order the files were
// done. When the sync fails, every source of the tick stays.
TEST_F(TransferFaultTest, AMoveAcrossFileSystemsDeletesItsSourcesAfterOneSyncATick) {
  window.options.Mode = OperationMode::Move;
  const std::vector<std::string> names = {"a.bin", "b.bin", "c.bin"};
  // Made beforehand: the second round, in the same operation, names the targets the first one named.
  temp.MakeFolder("dst\\src");
  for (const bool sync_fails : {false, true}) {
    std::vector<std::filesystem::path> targets;
    for (const std::string& name : names)
      targets.push_back(Target(name));
    Faults faults = Faults(targets).RefuseRename();
    if (sync_fails) faults.FailFsync();
    const FaultInjection injection(faults);
    ClearLog(state, window);
    context.TickStart = now;  // one tick
    for (const std::string& name : names) {
      AddFile("\\" + name, Pattern(1000));
      EXPECT_EQ(TransferStep(state, window, context, TransferMode::Start), TransferResult::LineDone) << name;
      EXPECT_EQ(Info(), "+") << name;
      EXPECT_TRUE(std::filesystem::exists(Source(name))) << name << ": not before the sync";
    }
    DeleteSourcesOfDurableCopies(state, window);
    for (const std::string& name : names) {
      EXPECT_EQ(temp.ReadFile("dst\\src\\" + name), Pattern(1000)) << name;
      EXPECT_EQ(std::filesystem::exists(Source(name)), sync_fails) << name;
    }
    const std::vector<std::string> fired = injection.Fired();
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "syncfs"), sync_fails ? 1 : 0);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "fsync"), 0) << "no sync of a single file";
    if (sync_fails) {
      EXPECT_EQ(state.Log.Lines(),
                (LineList{"", "Обработаны файлы:"_cp, "   a.bin", "   b.bin", "   c.bin", "",
                          "Не удалены файлы:"_cp, "   a.bin", "   b.bin", "   c.bin"}));
      EXPECT_EQ(state.Failures.back().Reason, "копия не записана на диск: Input/output error"_cp);
    }
    for (const std::string& name : names)
      std::filesystem::remove(Target(name));
  }
  EXPECT_EQ(state.Counters.FilesDone, 6);
}

TEST_F(TransferFaultTest, ACopyWhoseCloseFailsIsNotDone) {
  temp.MakeFolder("dst\\src");
  AddFile("\\closed.bin", Pattern(1000));
  // Learnt before the fault, so that only the copy's own close meets it.
  NamedFolder target_folder = NamedFolder::Open(temp.Child("dst\\src"));
  state.Transfer.Ways.Of(HoldFolderOf({target_folder, "closed.bin"}));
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
    const FaultInjection faults(Faults({Source("damaged.bin")}).ReadEio(kBadStart, kBadEnd).RefuseRename());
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
  const FaultInjection faults(Faults({Source("stuck.bin")}).FailUnlink().RefuseRename());
  EXPECT_EQ(RunFile(), TransferResult::LineDone);
  EXPECT_EQ(Info(), "+");
  EXPECT_TRUE(Logged(LogCategory::FilesDone));
  EXPECT_TRUE(Logged(LogCategory::FilesNotDeleted));
  EXPECT_EQ(temp.ReadFile("dst\\src\\stuck.bin"), "stuck");
  EXPECT_EQ(faults.Fired(), (std::vector<std::string>{"exdev", "unlink"}));
}

// An extended attribute that the destination's file system keeps none of by design (as a FUSE drive answers:
// EPERM, and a listing of the entry's attributes fails as well) is said once for the operation, and the
// copy is done with no failure of its own; one refused for this entry alone (no right, no room) is its
// failure. A move keeps the source either way, the one place the attribute is still kept, also where the
// target was there before and is taken as identical; the "-" has the results file try the move again. The
// same holds for a folder the operation made, which gets its attributes at the finish.
TEST(RefusedAttributesTest, WhatNoFileThereKeepsIsSaidOnceAndAMoveKeepsItsSource) {
  const std::string note = "Конечная файловая система не хранит: расширенные атрибуты"_cp;
  const std::string missing = "в копии нет расширенных атрибутов: user.note "_cp;
  const std::string file_kept = "исходный файл оставлен: "_cp;
  const std::string folder_kept = "исходная папка оставлена: "_cp;
  const struct {
    const char* name;
    OperationMode mode;
    AttributeRefusal refusal;
    bool identical_there;  // the folder and each target are in place before, as their sources
  } cases[] = {
      {"copy, none kept", OperationMode::Copy, AttributeRefusal::kNoneKept, false},
      {"copy, denied", OperationMode::Copy, AttributeRefusal::kDenied, false},
      {"copy, no room", OperationMode::Copy, AttributeRefusal::kNoRoom, false},
      {"move, none kept", OperationMode::Move, AttributeRefusal::kNoneKept, false},
      {"move, denied", OperationMode::Move, AttributeRefusal::kDenied, false},
      {"move onto identical targets, none kept", OperationMode::Move, AttributeRefusal::kNoneKept, true},
  };
  const std::vector<std::string> names = {"sub\\a.bin", "sub\\b.bin"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OneBlock block;
    block.window.options.Mode = c.mode;
    block.window.options.SkipIdentical = c.identical_there;
    std::vector<std::filesystem::path> refusing = {block.temp.OsChild("dst\\src\\sub")};
    for (const std::string& name : names)
      refusing.push_back(block.temp.OsChild("dst\\src\\" + name));
    // A refused target is copied, as across file systems, not renamed.
    const FaultInjection faults(Faults(refusing).RefuseExtendedAttributes(c.refusal).RefuseRename());
    for (const std::string& name : names) {
      block.AddFile("\\" + name, name);
      const std::filesystem::path source = block.temp.OsChild("src\\" + name);
      ASSERT_EQ(setxattr(source.c_str(), "user.note", "hello", 5, 0), 0);
      ASSERT_EQ(setxattr(source.parent_path().c_str(), "user.note", "hello", 5, XATTR_CREATE) == 0,
                name == names.front());
      if (c.identical_there) {
        block.temp.MakeFolder("dst\\src\\sub");
        block.temp.WriteFile("dst\\src\\" + name, name);
        std::filesystem::last_write_time(block.temp.OsChild("dst\\src\\" + name),
                                         std::filesystem::last_write_time(source));
      }
      EXPECT_EQ(block.RunFile(), TransferResult::LineDone) << name;
    }
    GiveCreatedFoldersTheirAttributes(block.state, block.window, c.mode);
    DeleteLastSourcesOfDurableCopies(block.state, block.window);

    const bool none_kept = c.refusal == AttributeRefusal::kNoneKept;
    const std::string reason =
        c.refusal == AttributeRefusal::kNoRoom ? "(No space left on device)" : "(Operation not permitted)";
    const bool move = c.mode == OperationMode::Move;
    const bool folder_made = !c.identical_there;
    const LineList& log = block.state.Log.Lines();
    EXPECT_EQ(std::count(log.begin(), log.end(), note), none_kept ? 1 : 0);
    EXPECT_EQ(block.state.Counters.FilesDone, 2);
    EXPECT_EQ(block.Logged(LogCategory::FilesNotCreated), !move && !none_kept);
    EXPECT_EQ(block.Logged(LogCategory::FoldersNotCreated), !move && !none_kept);
    EXPECT_EQ(block.Logged(LogCategory::FilesNotDeleted), move);
    EXPECT_EQ(block.Logged(LogCategory::FoldersNotRemoved), move && folder_made);
    EXPECT_EQ(block.state.Transfer.SourceFoldersKept.size(), move && folder_made ? 1u : 0u);
    std::vector<std::string> failures;
    for (const FailureNote& failure : block.state.Failures)
      failures.push_back(failure.Reason);
    std::vector<std::string> expected;
    if (move || !none_kept) {
      expected.assign(names.size(), (move ? file_kept : "") + missing + reason);
      if (folder_made) expected.push_back((move ? folder_kept : "") + missing + reason);
    }
    EXPECT_EQ(failures, expected);
    for (std::size_t line = 0; line < names.size(); ++line) {
      const std::string& name = names[line];
      EXPECT_EQ(GetAttribute(block.state.JobList[block.state.JobList.size() - names.size() + line], kFileTag,
                             kInfoAttribute),
                move ? "-" : "+")
          << name;
      EXPECT_EQ(block.temp.ReadFile("dst\\src\\" + name), name);
      EXPECT_TRUE(block.Exists("src\\" + name)) << name;
    }
    const std::vector<std::string> fired = faults.Fired();
    const std::ptrdiff_t refused = std::ssize(names) + (folder_made ? 1 : 0);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "setxattr"), refused);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "listxattr"), none_kept ? refused : 0);
  }
}

// A failed file leaves nothing under its name, and a replaced copy stays whole until the new one is
// complete; where the file system refuses unnamed files, the same holds through a hidden name, and
// another run's hidden name is left alone.
TEST_F(TransferFaultTest, AFailedFileLeavesNothingAndTheOldCopyStaysWhole) {
  const struct {
    const char* name;
    bool replace;
    bool unnamed_refused;
    bool read_error;  // else a full disk
  } cases[] = {
      {"read error", false, false, true},
      {"full disk", false, false, false},
      {"read error over an old copy", true, false, true},
      {"full disk over an old copy", true, false, false},
      {"full disk, named while written", false, true, false},
      {"read error over an old copy, named while written", true, true, true},
  };
  temp.MakeFolder("dst\\src");
  temp.WriteFile("dst\\src\\.copier-unfinished-99-1", "another run's");
  for (const auto& c : cases) {
    const std::string name = std::string(c.name) + ".bin";
    if (c.replace) temp.WriteFile("dst\\src\\" + name, "the old copy");
    window.options.ReplaceExisting = c.replace;
    window.read_error_answers.push_back(Cancel());
    AddFile("\\" + name, Pattern(kMiB));
    Faults faults = c.read_error ? Faults({Source(name)}).ReadEio(kBadStart, kBadEnd)
                                 : Faults({Target(name)}).WriteAfter(kBadStart);
    if (c.unnamed_refused) faults.RefuseTmpfile();
    const FaultInjection injection(faults);
    EXPECT_EQ(RunFile(), TransferResult::LineDone) << c.name;
    EXPECT_EQ(Info(), "-") << c.name;
    if (c.replace) {
      EXPECT_EQ(temp.ReadFile("dst\\src\\" + name), "the old copy") << c.name;
    } else {
      EXPECT_FALSE(std::filesystem::exists(Target(name))) << c.name;
    }
    const std::vector<std::string> fired = injection.Fired();
    EXPECT_NE(std::find(fired.begin(), fired.end(), c.read_error ? "read" : "write"), fired.end()) << c.name;
    EXPECT_EQ(std::find(fired.begin(), fired.end(), "tmpfile") != fired.end(), c.unnamed_refused) << c.name;
    window.read_error_answers.clear();
    state.ReadErrors = {true, 1, 1, true};
  }
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(temp.OsChild("dst\\src"))) {
    const std::string entry_name = entry.path().filename().string();
    EXPECT_TRUE(entry_name.ends_with("old copy.bin") || entry_name.ends_with("written.bin") ||
                entry_name == ".copier-unfinished-99-1")
        << entry_name;
    ++entries;
  }
  EXPECT_EQ(entries, 4u);
  EXPECT_EQ(temp.ReadFile("dst\\src\\.copier-unfinished-99-1"), "another run's");
}

// A copy that reads back other than its source never gets its name: nothing is left under it, or the old
// copy that replacing would have taken the place of stays whole; a move keeps its source.
TEST_F(TransferFaultTest, ACopyThatFailsItsCheckNeverGetsItsName) {
  const struct {
    const char* name;
    OperationMode mode;
    bool replace;
  } cases[] = {
      {"copied", OperationMode::Copy, false},
      {"moved", OperationMode::Move, false},
      {"replaced", OperationMode::Copy, true},
  };
  window.options.VerifyCopies = true;
  temp.MakeFolder("dst\\src");
  for (const auto& c : cases) {
    const std::string name = std::string(c.name) + ".bin";
    if (c.replace) temp.WriteFile("dst\\src\\" + name, "the old copy");
    window.options.Mode = c.mode;
    window.options.ReplaceExisting = c.replace;
    const std::string bytes = Pattern(3 * kChunk);
    AddFile("\\" + name, bytes);
    // A move within the file system would rename the file itself, which needs no check.
    const FaultInjection faults(Faults({Target(name)}).FlipReadByte(kChunk + 7).RefuseRename());
    EXPECT_EQ(RunFile(), TransferResult::LineDone) << c.name;
    EXPECT_EQ(Info(), "-") << c.name;
    EXPECT_TRUE(Logged(LogCategory::FilesNotCreated)) << c.name;
    if (c.replace) {
      EXPECT_EQ(temp.ReadFile("dst\\src\\" + name), "the old copy") << c.name;
    } else {
      EXPECT_FALSE(std::filesystem::exists(Target(name))) << c.name;
    }
    EXPECT_EQ(temp.ReadFile("src\\" + name), bytes) << c.name;
    const std::vector<std::string> fired = c.mode == OperationMode::Move
                                               ? std::vector<std::string>{"exdev", "flip"}
                                               : std::vector<std::string>{"flip"};
    EXPECT_EQ(faults.Fired(), fired) << c.name;
  }
  EXPECT_EQ(state.Counters.BytesDone, 0) << "a failed file's bytes are not done";
}

// A move whose rename is refused copies and deletes instead, and ends as a move does. A refusal that says
// the target lies on another file system is not met again for the same pair.
TEST_F(TransferFaultTest, AMoveWhoseRenameIsRefusedCopiesAndDeletes) {
  window.options.Mode = OperationMode::Move;
  temp.MakeFolder("dst\\src");
  temp.WriteFile("dst\\src\\replaced.bin", "the old copy");
  for (const bool replace : {false, true}) {
    const std::string name = replace ? "replaced.bin" : "moved.bin";
    window.options.ReplaceExisting = replace;
    const std::string bytes = Pattern(3 * kChunk);
    AddFile("\\" + name, bytes);
    struct stat source {};
    ASSERT_EQ(stat(Source(name).c_str(), &source), 0);
    const FaultInjection faults(Faults({Source(name)}).RefuseRename());
    EXPECT_EQ(RunFile(), TransferResult::LineDone) << name;
    EXPECT_EQ(Info(), "+") << name;
    EXPECT_EQ(temp.ReadFile("dst\\src\\" + name), bytes) << name;
    EXPECT_FALSE(std::filesystem::exists(Source(name))) << name;
    struct stat target {};
    ASSERT_EQ(stat(Target(name).c_str(), &target), 0);
    EXPECT_NE(target.st_ino, source.st_ino) << name << ": a copy";
    EXPECT_EQ(faults.Fired(), replace ? std::vector<std::string>{} : std::vector<std::string>{"exdev"})
        << name;
  }
  EXPECT_EQ(state.Counters.FilesDone, 2);
  EXPECT_EQ(state.Counters.BytesDone, 6 * kChunk);
}

TEST_F(TransferFaultTest, NamedWhileWrittenTheCopyStillArrivesWhole) {
  for (const bool replace : {false, true}) {
    const std::string name = replace ? "replaced.bin" : "new.bin";
    temp.MakeFolder("dst\\src");
    if (replace) temp.WriteFile("dst\\src\\" + name, "the old copy");
    window.options.ReplaceExisting = replace;
    const std::string bytes = Pattern(3 * kChunk);
    AddFile("\\" + name, bytes);
    // Each as the first file of an operation, which learns the file system anew.
    state.Transfer.Ways = {};
    const FaultInjection injection(Faults({Target(name)}).RefuseTmpfile());
    EXPECT_EQ(RunFile(), TransferResult::LineDone) << name;
    EXPECT_EQ(Info(), "+") << name;
    EXPECT_EQ(temp.ReadFile("dst\\src\\" + name), bytes) << name;
    EXPECT_EQ(injection.Fired(), std::vector<std::string>{"tmpfile"}) << name;
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.OsChild("dst\\src")))
    ++entries;
  EXPECT_EQ(entries, 2u) << "no hidden name left";
}

}  // namespace
}  // namespace copier
