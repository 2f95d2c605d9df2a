// A copy as `cp -a` makes it: a target under its name only when complete, with its source's mode and
// times; links, FIFOs and hard links made anew, holes kept; created folders like their sources.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/created_folders.h"
#include "engine/transfer.h"
#include "platform/cp1251.h"
#include "support/one_block.h"

namespace copier {
namespace {

using test::kChunk;
using test::OneBlock;
using test::Pattern;

// Uses lstat, so a link reports on itself and not on what it leads to. On failure it records a
// non-fatal expectation and returns the zeroed struct, so the checks that follow fail rather than
// read garbage.
struct stat StatusOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

// Sets the modification time to the given seconds and nanoseconds and the access time 100 seconds
// earlier, so a check can tell the two apart. For example, 1000000000 and 123456789 give an access
// time of 999999900. AT_SYMLINK_NOFOLLOW makes a link get the times itself.
void SetTimes(const std::filesystem::path& path, std::int64_t seconds, std::int64_t nanoseconds) {
  const struct timespec times[2] = {{seconds - 100, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// OneBlock supplies the temporary tree, the window options, the transfer state and the helpers
// AddFile, AddLine, Step, RunFile, Info and Logged that these tests drive. Sources live under src,
// and targets are expected under dst\src, keeping the source folder's own name below the
// destination.
class WholeCopyTest : public testing::Test, public OneBlock {
 protected:
  // Paths here are written with backslashes, as the job lines give them, and are passed to OsChild
  // to be placed in the temporary tree.
  std::filesystem::path Source(std::string_view name) const { return temp.OsChild("src\\" + std::string(name)); }
  std::filesystem::path Target(std::string_view name) const {
    return temp.OsChild("dst\\src\\" + std::string(name));
  }
  // Nothing but the named entries in the target folder: no temporary name left behind.
  std::vector<std::string> TargetNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp.OsChild("dst\\src")))
      names.push_back(entry.path().filename().string());
    // Sorted, so a comparison does not depend on the order the folder lists its entries in.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(WholeCopyTest, TheTargetAppearsUnderItsNameOnlyWhenCompleteAndTheOldCopyStaysWholeTillThen) {
  temp.MakeFolder("dst\\src");
  // The first pass makes a new target; the second puts a file over an existing one. The second
  // pass also sees new.bin from the first pass.
  for (const bool replace : {false, true}) {
    const std::string name = replace ? "replaced.bin" : "new.bin";
    // Three chunks and five bytes need more than one slice of two chunks, so the first Step stops
    // with the copy unfinished.
    const std::string bytes = Pattern(3 * kChunk + 5);
    if (replace) temp.WriteFile("dst\\src\\" + name, "the old copy");
    window.options.ReplaceExisting = replace;
    AddFile("\\" + name, bytes);
    clock_step = 30;  // two chunks a slice
    // The slice must run out before the file is done; otherwise the checks below would not see a
    // copy in the middle.
    EXPECT_EQ(Step(TransferMode::Start), TransferResult::SliceUsedUp);
    if (replace) {
      EXPECT_EQ(temp.ReadFile("dst\\src\\" + name), "the old copy");
    } else {
      EXPECT_FALSE(Exists("dst\\src\\" + name));
    }
    // In the replace pass the only names are new.bin, finished in the first pass, and the
    // untouched replaced.bin. Any third name would be an unfinished file showing.
    const std::vector<std::string> before =
        replace ? std::vector<std::string>{"new.bin", "replaced.bin"} : std::vector<std::string>{};
    EXPECT_EQ(TargetNames(), before) << "no name of an unfinished file shows";
    // Gives the copy further slices until a step ends for any reason other than a used-up slice.
    while (Step(TransferMode::Continue) == TransferResult::SliceUsedUp) {
    }
    EXPECT_EQ(Info(), "+") << name;
    EXPECT_EQ(temp.ReadFile("dst\\src\\" + name), bytes) << name;
  }
  EXPECT_EQ(TargetNames(), (std::vector<std::string>{"new.bin", "replaced.bin"}));
}

// An old target under a lock, as another run holds one while it loads or saves one of its own files there,
// or replaces the same target, is not replaced under it, and is once it is free. (A run that copies a
// file reads it unlocked, as `cp` does.)
TEST_F(WholeCopyTest, AnOldTargetThatAnotherRunHoldsIsNotReplaced) {
  temp.MakeFolder("dst\\src");
  window.options.ReplaceExisting = true;
  // A shared lock and an exclusive lock held on a copy, and a shared lock held on a move's target.
  // In each case the target must survive the lock.
  const struct {
    const char* name;
    int lock;
    OperationMode mode;
  } cases[] = {{"read elsewhere", LOCK_SH, OperationMode::Copy},
               {"written elsewhere", LOCK_EX, OperationMode::Copy},
               {"moved over", LOCK_SH, OperationMode::Move}};
  for (const auto& c : cases) {
    window.options.Mode = c.mode;
    temp.WriteFile("dst\\src\\" + std::string(c.name), "the old copy");
    AddFile("\\" + std::string(c.name), "the new copy");
    // A descriptor opened read-only can still take either kind of flock lock. The lock lasts until
    // holder is closed.
    const int holder = open(Target(c.name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(holder, c.lock), 0);
    // The line still ends as done, but marked with "-". The failure reason is the C library's text
    // for EAGAIN, which is what flock gives when the lock is taken elsewhere.
    EXPECT_EQ(RunFile(), TransferResult::LineDone) << c.name;
    EXPECT_EQ(Info(), "-") << c.name;
    EXPECT_TRUE(Logged(LogCategory::FilesNotCreated)) << c.name;
    EXPECT_EQ(state.Failures.back().Reason, "Resource temporarily unavailable") << c.name;
    EXPECT_EQ(temp.ReadFile("dst\\src\\" + std::string(c.name)), "the old copy") << c.name;
    // Closing the descriptor frees the lock; the same line is then run again and must now replace
    // the old copy.
    close(holder);
    EXPECT_EQ(RunFile(), TransferResult::LineDone) << c.name;
    EXPECT_EQ(Info(), "+") << c.name;
    EXPECT_EQ(temp.ReadFile("dst\\src\\" + std::string(c.name)), "the new copy") << c.name;
    // Only a move removes the source.
    EXPECT_EQ(Exists("src\\" + std::string(c.name)), c.mode == OperationMode::Copy) << c.name;
  }
  EXPECT_EQ(TargetNames(), (std::vector<std::string>{"moved over", "read elsewhere", "written elsewhere"}));
}

// Over an old copy, neither answer costs the old copy: a kept part never takes its place.
TEST_F(WholeCopyTest, CancelAnsweredEitherWay) {
  temp.MakeFolder("dst\\src");
  // These two old copies exist only for the names of the replacing passes. The non-replacing
  // passes write deleted.bin and kept.bin, which have no earlier copy.
  temp.WriteFile("dst\\src\\old deleted.bin", "the old copy");
  temp.WriteFile("dst\\src\\old kept.bin", "the old copy");
  for (const bool replace : {false, true}) {
    for (const int answer : {1, 2}) {
      const std::string name =
          std::string(replace ? "old " : "") + (answer == 1 ? "deleted.bin" : "kept.bin");
      window.options.ReplaceExisting = replace;
      // The run is set to cancel before the first step. With the clock step below, the step writes
      // one chunk and then meets the cancel.
      state.Driver.RunState = RunStateValue::Cancel;
      AddFile("\\" + name, Pattern(3 * kChunk));
      clock_step = 100;
      // Queues the answer to the question whether to delete the unfinished file: true for answer
      // 1, false for answer 2.
      window.delete_unfinished_answers.push_back(answer == 1);
      EXPECT_EQ(Step(TransferMode::Start), TransferResult::LineDone) << name;
      // By the time the cancelled line is reported done, the target has already been closed.
      EXPECT_FALSE(state.Transfer.TargetHandle.IsOpen()) << name;
      EXPECT_EQ(Step(TransferMode::CloseOnly), TransferResult::LineDone) << name;
    }
  }
  // deleted.bin is gone because its part was deleted. kept.bin stays under its own name because no
  // old copy was there. Both old copies keep their content.
  EXPECT_EQ(TargetNames(), (std::vector<std::string>{"kept.bin", "old deleted.bin", "old kept.bin"}));
  EXPECT_EQ(temp.ReadFile("dst\\src\\kept.bin"), Pattern(kChunk)) << "the part written, under its name";
  EXPECT_EQ(temp.ReadFile("dst\\src\\old deleted.bin"), "the old copy");
  EXPECT_EQ(temp.ReadFile("dst\\src\\old kept.bin"), "the old copy");
  EXPECT_TRUE(Logged(LogCategory::FilesNotCreated)) << "the part that could not be kept";
}

TEST_F(WholeCopyTest, ModesAndTimesTravelWithTheFile) {
  const struct {
    const char* name;
    mode_t mode;
  } cases[] = {{"run.sh", 04755}, {"read-only.txt", 0444}, {"private", 0600}, {"shared", 0664}};
  for (const auto& c : cases) {
    AddFile(std::string("\\") + c.name, "data");
    ASSERT_EQ(chmod(Source(c.name).c_str(), c.mode), 0);
    SetTimes(Source(c.name), 1000000000, 123456789);
    EXPECT_EQ(RunFile(), TransferResult::LineDone) << c.name;
    const struct stat target = StatusOf(Target(c.name));
    EXPECT_EQ(target.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(target.st_mtim.tv_sec, 1000000000) << c.name;
    EXPECT_EQ(target.st_mtim.tv_nsec, 123456789) << c.name;
    // 100 seconds earlier than the modification time, as SetTimes sets it.
    EXPECT_EQ(target.st_atim.tv_sec, 1000000000 - 100) << c.name;
  }
}

TEST_F(WholeCopyTest, LinksAreMadeAnewWithTheirTextAndNeverFollowed) {
  temp.WriteFile("outside.txt", "outside");
  temp.MakeFolder("src\\folder");
  const struct {
    const char* name;
    const char* text;
  } links[] = {{"relative", "folder/../outside"},
               {"absolute", "/etc/hostname"},
               {"dangling", "nowhere/at/all"},
               {"to a folder", "folder"},
               {"outside the tree", "../../outside.txt"}};
  // Each link is tried once copied and once moved. The " moved" suffix keeps the second round's
  // sources apart from the first round's targets.
  for (const OperationMode mode : {OperationMode::Copy, OperationMode::Move}) {
    window.options.Mode = mode;
    for (const auto& link : links) {
      const std::string name = std::string(link.name) + (mode == OperationMode::Move ? " moved" : "");
      std::filesystem::create_symlink(link.text, Source(name));
      SetTimes(Source(name), 1200000000, 5);
      AddLine("\\" + name, 0);
      EXPECT_EQ(RunFile(), TransferResult::LineDone) << name;
      EXPECT_EQ(Info(), "+") << name;
      // The text is compared as written. A relative text such as folder/../outside must arrive
      // unresolved, and a dangling one must arrive as well.
      EXPECT_EQ(std::filesystem::read_symlink(Target(name)), link.text) << name;
      // StatusOf uses lstat, so this is the link's own time, which SetTimes set without following
      // the link.
      EXPECT_EQ(StatusOf(Target(name)).st_mtim.tv_sec, 1200000000) << name;
      EXPECT_EQ(std::filesystem::is_symlink(Source(name)), mode == OperationMode::Copy) << name;
    }
  }
  // In Delete mode a link to a file outside the tree must go without what it points at being
  // touched.
  window.options.Mode = OperationMode::Delete;
  std::filesystem::create_symlink("../outside.txt", Source("deleted"));
  AddLine("\\deleted", 0);
  EXPECT_EQ(RunFile(), TransferResult::LineDone);
  EXPECT_FALSE(std::filesystem::is_symlink(Source("deleted")));
  EXPECT_EQ(temp.ReadFile("outside.txt"), "outside") << "the link went, not what it leads to";
  EXPECT_TRUE(std::filesystem::is_directory(temp.OsChild("src\\folder")));
}

TEST_F(WholeCopyTest, HolesAreKeptAndTheCopyEndsAtTheSourceSize) {
  // A 64 MiB file with three chunks of data at 16 MiB; the rest is left unwritten.
  constexpr off_t kSize = 64 * 1024 * 1024;
  const std::string data = Pattern(3 * kChunk);
  AddLine("\\sparse.img", kSize);
  {
    const int descriptor = open(Source("sparse.img").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(pwrite(descriptor, data.data(), data.size(), 16 * 1024 * 1024), std::ssize(data));
    // Extending by ftruncate adds size without allocating blocks, so the file also ends in a hole.
    ASSERT_EQ(ftruncate(descriptor, kSize), 0);  // a hole at the end as well
    close(descriptor);
  }
  EXPECT_EQ(RunFile(), TransferResult::LineDone);
  EXPECT_EQ(Info(), "+");
  const struct stat target = StatusOf(Target("sparse.img"));
  EXPECT_EQ(target.st_size, kSize);
  // st_blocks counts 512-byte units, so 64 allows the copy 32 KiB more allocation than the source.
  EXPECT_LE(target.st_blocks, StatusOf(Source("sparse.img")).st_blocks + 64) << "holes stay holes";
  const std::string copy = temp.ReadFile("dst\\src\\sparse.img");
  EXPECT_EQ(copy.substr(16 * 1024 * 1024, data.size()), data);
  // From the end of the data to the end of the file, every byte must read as zero.
  EXPECT_EQ(copy.find_first_not_of('\0', 16 * 1024 * 1024 + data.size()), std::string::npos);
  // Holes count as done bytes: the counter reaches the full logical size, not the allocated size.
  EXPECT_EQ(state.Counters.BytesDone, kSize);
}

TEST_F(WholeCopyTest, HardLinksArriveAsOneFileAndFifosAsFifos) {
  window.options.Mode = OperationMode::Move;  // the first name is gone when the second comes
  AddFile("\\first", "shared");
  // second is another name for the same inode as first. The move handles it as a separate line.
  std::filesystem::create_hard_link(Source("first"), Source("second"));
  ASSERT_EQ(mkfifo(Source("pipe").c_str(), 0640), 0);
  EXPECT_EQ(RunFile(), TransferResult::LineDone);
  // 6 is the length of "shared", the size the second name is listed with.
  AddLine("\\second", 6);
  EXPECT_EQ(RunFile(), TransferResult::LineDone);
  EXPECT_EQ(Info(), "+");
  AddLine("\\pipe", 0);
  EXPECT_EQ(RunFile(), TransferResult::LineDone) << "never opened, so never waits for a writer";
  EXPECT_EQ(Info(), "+");
  // The second target must be a hard link to the first target, not a second copy of the bytes.
  EXPECT_EQ(StatusOf(Target("first")).st_ino, StatusOf(Target("second")).st_ino);
  EXPECT_EQ(StatusOf(Target("first")).st_nlink, 2u);
  // 6 bytes for first and 6 for second give 12, though the data was written once.
  EXPECT_EQ(state.Counters.BytesDone, 12) << "a linked name's bytes are done too";
  EXPECT_FALSE(Exists("src\\first") || Exists("src\\second") || Exists("src\\pipe"));
  EXPECT_TRUE(S_ISFIFO(StatusOf(Target("pipe")).st_mode));
  EXPECT_EQ(StatusOf(Target("pipe")).st_mode & 0777, 0640u);
}

using Attributes = std::map<std::string, std::string>;

// Every extended attribute of the entry itself, by name.
Attributes AttributesOf(const std::filesystem::path& path) {
  // The attribute names come back as one buffer of NUL-terminated names, one after another. 64 KiB
  // is room for the list in these tests.
  std::string names(65536, '\0');
  const ssize_t length = llistxattr(path.c_str(), names.data(), names.size());
  EXPECT_GE(length, 0) << path;
  Attributes attributes;
  // The guard on length > 0 keeps a failed call, which returns -1, from being turned into a huge
  // unsigned bound.
  for (std::size_t start = 0; length > 0 && start < static_cast<std::size_t>(length);) {
    // c_str at the offset reads up to the next NUL; moving past the name and its NUL reaches the
    // next name.
    const std::string name = names.c_str() + start;
    start += name.size() + 1;
    std::string value(65536, '\0');
    const ssize_t size = lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    EXPECT_GE(size, 0) << name;
    // A failed read gives an empty value rather than a negative resize.
    value.resize(static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
    attributes[name] = value;
  }
  return attributes;
}

void SetAttribute(const std::filesystem::path& path, const std::string& name, const std::string& value) {
  // Works on the entry itself, as for a link, and flag 0 creates the attribute or replaces it.
  ASSERT_EQ(lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << path << " " << name;
}

// As the system keeps an ACL in system.posix_acl_*: a version word, then tag, permissions and id of each
// entry, little-endian. Owner rw, the user `nobody` r, group r, mask r, others r: `setfacl -m u:nobody:r`.
std::string NobodyMayReadAcl() {
  std::string acl;
  // Appends the low bytes of value, lowest first. For example, add(65534, 4) appends FE FF 00 00.
  const auto add = [&acl](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      acl += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  // The 4-byte version word, followed by five entries of 8 bytes each, makes 44 bytes in all.
  add(2, 4);
  const struct {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  } entries[] = {{0x01, 6, ~0u}, {0x02, 4, 65534}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 4, ~0u}};
  for (const auto& entry : entries) {
    add(entry.tag, 2);
    add(entry.permissions, 2);
    add(entry.id, 4);
  }
  return acl;
}

// `setcap cap_net_raw+ep`: a version 2 capability word with the effective bit, and CAP_NET_RAW (13)
// permitted.
std::string NetRawCapability() {
  // 8 bytes from the literal followed by 12 zero bytes, 20 bytes in all.
  return std::string("\x01\x00\x00\x02\x00\x20\x00\x00", 8) + std::string(12, '\0');
}

// As `cp -a` carries them: the user's attributes, ACLs and a capability of a file owned by someone else,
// whose change of owner would clear the capability were it given first; trusted ones of a link, a FIFO
// and a socket; a folder's attributes and default ACL once its files are in, so that they inherit none.
TEST_F(WholeCopyTest, ExtendedAttributesTravelWithEveryKindOfEntry) {
  AddFile("\\folder\\run", "#!/bin/sh\n");
  ASSERT_EQ(lchown(Source("folder\\run").c_str(), 1234, 1234), 0);
  SetAttribute(Source("folder\\run"), "user.note", "hello");
  SetAttribute(Source("folder\\run"), "system.posix_acl_access", NobodyMayReadAcl());
  SetAttribute(Source("folder\\run"), "security.capability", NetRawCapability());
  // A 300-byte value, longer than a small fixed buffer would hold.
  SetAttribute(Source("folder"), "user.tag", std::string(300, 'x'));
  SetAttribute(Source("folder"), "system.posix_acl_default", NobodyMayReadAcl());
  // Copying folder\run creates the target folder. The folder's own attributes are not given at
  // this point.
  EXPECT_EQ(RunFile(), TransferResult::LineDone);
  std::filesystem::create_symlink("folder/run", Source("link"));
  ASSERT_EQ(mkfifo(Source("pipe").c_str(), 0600), 0);
  // A socket node made with mknod, so it can carry an attribute without any program listening on
  // it.
  ASSERT_EQ(mknod(Source("socket").c_str(), S_IFSOCK | 0600, 0), 0);
  for (const char* name : {"link", "pipe", "socket"}) {
    SetAttribute(Source(name), "trusted.note", name);
    AddLine("\\" + std::string(name), 0);
    EXPECT_EQ(RunFile(), TransferResult::LineDone) << name;
    EXPECT_EQ(Info(), "+") << name;
  }
  EXPECT_EQ(AttributesOf(Target("folder")), Attributes{}) << "given at the finish, once its files are in";
  // The folders get their attributes first and then their sources' mode and times, as the run's
  // finish does.
  GiveCreatedFoldersTheirAttributes(state, window, OperationMode::Copy);
  GiveCreatedFoldersTheirSources(state);
  for (const char* name : {"folder\\run", "folder", "link", "pipe", "socket"}) {
    EXPECT_EQ(AttributesOf(Target(name)), AttributesOf(Source(name))) << name;
    // Guards against two empty maps comparing equal, which would let a copy with no attributes
    // pass.
    EXPECT_FALSE(AttributesOf(Target(name)).empty()) << name;
  }
  // The owner set on the source by lchown must come with the file.
  EXPECT_EQ(StatusOf(Target("folder\\run")).st_uid, 1234u);
  // The whole st_mode is compared, type bits included, not just the permissions.
  EXPECT_EQ(StatusOf(Target("folder\\run")).st_mode, StatusOf(Source("folder\\run")).st_mode);
  EXPECT_TRUE(state.Failures.empty());
}

TEST_F(WholeCopyTest, CreatedFoldersGetTheirSourcesModeAndTimeAtTheFinish) {
  AddFile("\\outer\\inner\\file", "x");
  // 0700 differs from the mode a folder would be created with here, so the check below sees
  // whether it was carried over.
  ASSERT_EQ(chmod(temp.OsChild("src\\outer\\inner").c_str(), 0700), 0);
  // Each level gets a different time, so a time given to the wrong folder shows.
  SetTimes(temp.OsChild("src\\outer\\inner"), 1100000000, 7);
  SetTimes(temp.OsChild("src\\outer"), 1100000001, 8);
  SetTimes(temp.OsChild("src"), 1100000002, 9);
  temp.MakeFolder("dst\\src");  // there before: not the operation's to change
  SetTimes(temp.OsChild("dst\\src"), 1300000000, 0);
  EXPECT_EQ(RunFile(), TransferResult::LineDone);
  // The run makes the folders while it copies; their mode and times are only given by this call
  // afterwards.
  GiveCreatedFoldersTheirSources(state);
  const struct stat inner = StatusOf(temp.OsChild("dst\\src\\outer\\inner"));
  EXPECT_EQ(inner.st_mode & 07777, 0700u);
  EXPECT_EQ(inner.st_mtim.tv_sec, 1100000000);
  EXPECT_EQ(inner.st_mtim.tv_nsec, 7);
  EXPECT_EQ(StatusOf(temp.OsChild("dst\\src\\outer")).st_mtim.tv_sec, 1100000001);
  // dst\src existed before the run, so it must not take the time of src.
  EXPECT_NE(StatusOf(temp.OsChild("dst\\src")).st_mtim.tv_sec, 1100000002);
}

}  // namespace
}  // namespace copier
