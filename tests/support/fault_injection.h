// Faults of the test preload library (tests/preload) for one step of a test. `Faults` says which, for
// which files; a `FaultInjection` sets the library's variables while it lives, clears them when it goes,
// and tells which faults fired. The test program must run with the library preloaded
// (copier_add_fault_test in tests/CMakeLists.txt); child processes it starts inherit the faults. One object
// at a time: the variables are the process's environment.
//
//   FaultInjection faults(Faults({target}).WriteAfter(4096, WriteMode::kShort).FailFsync());
//   ... run the code under test ...
//   EXPECT_EQ(faults.Fired(), (std::vector<std::string>{"write", "write", "fsync"}));
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace copier::test {

enum class WriteMode { kEnospc, kShort };
enum class KernelCopies { kOfFaultFiles, kEvery };
// Why a file system refuses an extended attribute: no room for it (ENOSPC), a right this process lacks
// (EPERM), or it keeps none at all (EPERM, and a listing of the file's attributes fails with EOPNOTSUPP).
enum class AttributeRefusal { kNoRoom, kDenied, kNoneKept };

class Faults {
 public:
  // The faults touch these files only; the paths must be absolute.
  explicit Faults(const std::vector<std::filesystem::path>& files);

  // A read starting in [start, end) fails with EIO; one that runs into it stops short at `start`.
  Faults& ReadEio(std::int64_t start, std::int64_t end);
  // A plain read that delivers the byte at this offset delivers it inverted, without an error.
  Faults& FlipReadByte(std::int64_t offset);
  // A write past this file offset fails with ENOSPC, or in the short mode writes up to it.
  Faults& WriteAfter(std::int64_t bytes, WriteMode mode = WriteMode::kEnospc);
  Faults& FailFsync();   // fsync and fdatasync fail with EIO
  Faults& FailClose();   // close closes, then fails with EIO
  Faults& FailUnlink();  // unlink, unlinkat and remove fail with EACCES
  Faults& FailOpen();    // open, openat and creat fail with EACCES
  Faults& FailList();    // readdir of a fault folder fails with EIO
  // Every open with O_TMPFILE fails with EOPNOTSUPP, as on a file system without unnamed files.
  Faults& RefuseTmpfile();
  // In every folder, renameat2 refuses RENAME_NOREPLACE (EINVAL), as FUSE file systems and network shares
  // do; and link and linkat refuse (EPERM), as FAT and exFAT do.
  Faults& RefuseRenameNoReplace();
  Faults& RefuseLink();
  // A fault file cannot be renamed to another folder, nor another folder's file onto it (EXDEV), as when
  // the two folders lie on two file systems.
  Faults& RefuseRename();
  // copy_file_range fails with EXDEV, for the fault files or for every file: a copy then goes through
  // plain reads and writes of one chunk each, as slow as a small chunk size makes it.
  Faults& RefuseKernelCopy(KernelCopies which = KernelCopies::kOfFaultFiles);
  // Giving a fault file an extended attribute fails, for the reason given.
  Faults& RefuseExtendedAttributes(AttributeRefusal why = AttributeRefusal::kNoRoom);
  // A rename onto a fault file waits this long first; its marker line comes as the wait begins.
  Faults& DelayRename(std::chrono::milliseconds delay);

  const std::map<std::string, std::string>& Variables() const { return variables_; }

 private:
  std::map<std::string, std::string> variables_;
};

// A file whose transfer reads and writes one chunk at a time and is never a rename: with a small chunk
// size it takes long enough to be interrupted.
Faults SlowTransferOf(const std::filesystem::path& file);

class FaultInjection {
 public:
  // Throws when the library is not loaded, so that a test cannot pass without its faults.
  explicit FaultInjection(const Faults& faults);
  FaultInjection(const FaultInjection&) = delete;
  FaultInjection& operator=(const FaultInjection&) = delete;
  ~FaultInjection();

  // The faults that fired so far, in order: "read", "flip", "write", "fsync", "syncfs", "close", "unlink",
  // "open", "list", "tmpfile", "noreplace", "nolink", "rename", "exdev", "nocopy", "setxattr",
  // "listxattr".
  std::vector<std::string> Fired() const;

 private:
  std::filesystem::path marker_;
};

}  // namespace copier::test
