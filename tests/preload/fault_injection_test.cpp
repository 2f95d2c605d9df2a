// The fault library on real files: each fault fires on every call that can meet it, leaves its marker line,
// and leaves every other file alone.
#include "support/fault_injection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "support/temp_folder.h"

namespace copier {
namespace {

using namespace std::chrono_literals;
using test::AttributeRefusal;
using test::FaultInjection;
using test::Faults;
using test::TempFolder;
using test::WriteMode;
using Lines = std::vector<std::string>;

// Bytes that differ from their neighbours, so that a read at a wrong offset shows.
std::string Pattern(std::size_t size) {
  // With i % 90 the byte at offset 95 equals the one at 5, so any two offsets less than 90 apart
  // hold different bytes; all values run from '!' upward and stay printable.
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>('!' + i % 90);
  return bytes;
}

// Gives the symbolic errno name, such as "failed with EIO", so an expectation compares plain
// strings and a mismatch prints readably.
std::string Failure(int error) {
  return std::string("failed with ") + strerrorname_np(error);
}

// What a call that moves bytes gave: the count, or the error it failed with.
std::string Outcome(ssize_t count) {
  // Reads errno only when the count is negative, so it must wrap the call directly; int results
  // from fsync, close or fcntl widen to ssize_t and work too.
  return count < 0 ? Failure(errno) : std::to_string(count);
}

// Owns one descriptor and closes it on destruction only when it is non-negative, so a failed
// open's -1 can be held and then checked with ASSERT_GE. Copying is deleted so a descriptor is
// never closed twice. No move is declared, so it is only made from prvalues, which C++17 builds in
// place.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  // Lets a Descriptor be passed straight to read, write, fcntl and the other calls that take an
  // int.
  operator int() const { return descriptor_; }

 private:
  int descriptor_;
};

// Fills a fresh pipe through `fill`, then reads what it moved into `into`.
template <class Fill>
ssize_t ThroughPipe(std::span<char> into, Fill fill) {
  // ends[0] is the pipe's read end and ends[1] its write end; `fill` gets the write end. The
  // counts here are at most 100 bytes, which fit in the pipe's buffer, so the fill does not block
  // with no reader running.
  std::array<int, 2> ends{};
  if (pipe(ends.data()) != 0) return -1;
  const Descriptor out(ends[0]);
  const Descriptor in(ends[1]);
  const ssize_t moved = fill(static_cast<int>(in));
  // A zero or failed fill is returned unchanged, so the caller can still read errno from it.
  if (moved <= 0) return moved;
  return read(out, into.data(), static_cast<std::size_t>(moved));
}

// A fresh pipe holding `bytes`, drained by `drain`.
template <class Drain>
ssize_t FromPipe(std::string_view bytes, Drain drain) {
  // The whole of `bytes` must go into the pipe before `drain` runs; a partial write is reported as
  // -1. The write paths send at most 60 bytes, which fit in the pipe's buffer.
  std::array<int, 2> ends{};
  if (pipe(ends.data()) != 0) return -1;
  const Descriptor out(ends[0]);
  const Descriptor in(ends[1]);
  if (write(in, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
  return drain(static_cast<int>(out));
}

// Two parts, so that a vector cut short shows in both.
std::array<iovec, 2> Halves(std::span<char> bytes) {
  // For 100 bytes the parts are [0, 50) and [50, 100); for 11 bytes they are 5 and 6.
  const std::size_t half = bytes.size() / 2;
  return {{{bytes.data(), half}, {bytes.data() + half, bytes.size() - half}}};
}

std::array<iovec, 2> Halves(std::string_view bytes) {
  // iovec's base is not const; this overload serves only the write paths, whose calls read from
  // the parts and never store into them.
  return Halves(std::span<char>(const_cast<char*>(bytes.data()), bytes.size()));
}

class FaultFiles : public testing::Test {
 protected:
  // Opens a child of the temp folder with O_CLOEXEC added; the mode 0644 matters only when the
  // flags hold O_CREAT.
  std::string Os(std::string_view name) const { return temp_.OsChild(name).string(); }
  Descriptor Open(std::string_view name, int flags) const {
    return Descriptor(open(Os(name).c_str(), flags | O_CLOEXEC, 0644));
  }

  TempFolder temp_;
  // 300 bytes, enough to reach past the 100..200 read range and the 100-byte write limit the tests
  // set.
  const std::string content_ = Pattern(300);
};

// One way of reading a file at an offset. Those that read at the file position are moved there first; those
// that take an offset leave the position at 0, so that using the wrong one shows. `scratch` is an empty
// regular file for the copies that need one as their target.
struct ReadPath {
  const char* name;
  // Captureless lambdas convert to this plain function pointer, so the table can be a constant
  // array.
  ssize_t (*read)(int file, off_t at, std::span<char> into, int scratch);
};

// Every entry returns the count the underlying call moved, or -1 with errno from it, so a fault's
// short count or error reaches the test unchanged.
const ReadPath kReadPaths[] = {
    {"read",
     [](int file, off_t at, std::span<char> into, int) {
       // Position paths set the position here; the offset paths never touch it, so it stays at 0
       // and a call that ignored its offset would read from the start.
       lseek(file, at, SEEK_SET);
       return read(file, into.data(), into.size());
     }},
    {"readv",
     [](int file, off_t at, std::span<char> into, int) {
       lseek(file, at, SEEK_SET);
       const auto parts = Halves(into);
       return readv(file, parts.data(), 2);
     }},
    {"pread",
     [](int file, off_t at, std::span<char> into, int) { return pread(file, into.data(), into.size(), at); }},
    {"pread64", [](int file, off_t at, std::span<char> into,
                   int) { return pread64(file, into.data(), into.size(), at); }},
    {"preadv",
     [](int file, off_t at, std::span<char> into, int) {
       const auto parts = Halves(into);
       return preadv(file, parts.data(), 2, at);
     }},
    {"preadv64",
     [](int file, off_t at, std::span<char> into, int) {
       const auto parts = Halves(into);
       return preadv64(file, parts.data(), 2, at);
     }},
    {"preadv2_offset",
     [](int file, off_t at, std::span<char> into, int) {
       const auto parts = Halves(into);
       return preadv2(file, parts.data(), 2, at, 0);
     }},
    {"preadv2_position",
     [](int file, off_t at, std::span<char> into, int) {
       lseek(file, at, SEEK_SET);
       const auto parts = Halves(into);
       // An offset of -1 makes preadv2 read at the current file position and advance it, unlike
       // the offset entry above.
       return preadv2(file, parts.data(), 2, -1, 0);
     }},
    {"copy_file_range_position",
     [](int file, off_t at, std::span<char> into, int scratch) {
       lseek(file, at, SEEK_SET);
       off_t start = 0;
       // A null input offset makes the copy read from the file position; the bytes land at offset
       // 0 of `scratch`.
       const ssize_t moved = copy_file_range(file, nullptr, scratch, &start, into.size(), 0);
       // Only the `moved` bytes are read back from offset 0, so whatever an earlier call left
       // further into `scratch` never shows.
       return moved <= 0 ? moved : pread(scratch, into.data(), static_cast<std::size_t>(moved), 0);
     }},
    {"copy_file_range_offset",
     [](int file, off_t at, std::span<char> into, int scratch) {
       off_t start = 0;
       // `at` is this lambda's own copy, which the call advances; the file position is left at 0.
       const ssize_t moved = copy_file_range(file, &at, scratch, &start, into.size(), 0);
       return moved <= 0 ? moved : pread(scratch, into.data(), static_cast<std::size_t>(moved), 0);
     }},
    {"sendfile_position",
     [](int file, off_t at, std::span<char> into, int) {
       lseek(file, at, SEEK_SET);
       // A null offset makes sendfile read from and advance the file position; the pipe is the
       // target.
       return ThroughPipe(into, [&](int pipe) { return sendfile(pipe, file, nullptr, into.size()); });
     }},
    {"sendfile_offset",
     [](int file, off_t at, std::span<char> into, int) {
       // Passing &at reads at that offset without moving the file position.
       return ThroughPipe(into, [&](int pipe) { return sendfile(pipe, file, &at, into.size()); });
     }},
    {"sendfile64",
     [](int file, off_t at, std::span<char> into, int) {
       return ThroughPipe(into, [&](int pipe) { return sendfile64(pipe, file, &at, into.size()); });
     }},
    {"splice_position",
     [](int file, off_t at, std::span<char> into, int) {
       lseek(file, at, SEEK_SET);
       // With a null input offset, splice from a regular file reads at and advances its position.
       return ThroughPipe(into,
                          [&](int pipe) { return splice(file, nullptr, pipe, nullptr, into.size(), 0); });
     }},
    {"splice_offset",
     [](int file, off_t at, std::span<char> into, int) {
       return ThroughPipe(into, [&](int pipe) { return splice(file, &at, pipe, nullptr, into.size(), 0); });
     }},
};

// Googletest prints parameters with this, so failure messages show the path's name.
void PrintTo(const ReadPath& path, std::ostream* out) {
  *out << path.name;
}

class ReadFaults : public FaultFiles, public testing::WithParamInterface<ReadPath> {};

// ReadEio(100, 200) covers bytes [100, 200) of "data": 100 bytes from 40 stop short at 100 and
// give 60, 10 bytes from 150 fail with EIO, and 100 bytes from 200 come whole. The same read on
// "other" is untouched.
TEST_P(ReadFaults, StopShortBeforeTheRangeFailInsideAndReadWholeAfter) {
  temp_.WriteFile("data", content_);
  temp_.WriteFile("other", content_);
  temp_.WriteFile("scratch", "");
  FaultInjection faults(Faults({Os("data")}).ReadEio(100, 200));
  const Descriptor data = Open("data", O_RDONLY);
  const Descriptor other = Open("other", O_RDONLY);
  // Opened read-write because the copy paths write into it and then read it back.
  const Descriptor scratch = Open("scratch", O_RDWR);
  ASSERT_GE(data, 0);
  ASSERT_GE(other, 0);
  ASSERT_GE(scratch, 0);
  // Keeps only the bytes actually delivered, so a short read shows as a shorter string rather than
  // trailing zeros.
  const auto read = [&](int file, off_t at, std::size_t count) {
    std::string bytes(count, '\0');
    const ssize_t got = GetParam().read(file, at, bytes, scratch);
    return got < 0 ? Failure(errno) : bytes.substr(0, static_cast<std::size_t>(got));
  };

  EXPECT_EQ(read(data, 40, 100), content_.substr(40, 60));
  EXPECT_EQ(read(data, 150, 10), Failure(EIO));
  EXPECT_EQ(read(data, 200, 100), content_.substr(200, 100));
  EXPECT_EQ(read(other, 150, 10), content_.substr(150, 10));
  // One marker for the short read and one for the failure; the reads outside the range leave none.
  EXPECT_EQ(faults.Fired(), (Lines{"read", "read"}));
}

// Test names come from the table names, which use only letters, digits and underscores as
// googletest needs.
INSTANTIATE_TEST_SUITE_P(EveryReadPath, ReadFaults, testing::ValuesIn(kReadPaths),
                         [](const auto& row) { return std::string(row.param.name); });

// One way of writing bytes to a file at an offset, as the read paths above. `scratch` is a regular file for
// the copies that need one as their source.
struct WritePath {
  const char* name;
  // `bytes` is the exact data to put at `at`; the result is the count written or -1 with errno.
  ssize_t (*write)(int file, off_t at, std::string_view bytes, int scratch);
};

// Puts `bytes` at offset 0 of `scratch`, then copies that many into `file` at *at, or at its
// position when `at` is null. Older, longer scratch content past the new bytes is never copied.
ssize_t CopyFromScratch(int scratch, std::string_view bytes, int file, off_t* at) {
  if (pwrite(scratch, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return -1;
  off_t start = 0;
  return copy_file_range(scratch, &start, file, at, bytes.size(), 0);
}

const WritePath kWritePaths[] = {
    {"write",
     [](int file, off_t at, std::string_view bytes, int) {
       lseek(file, at, SEEK_SET);
       return write(file, bytes.data(), bytes.size());
     }},
    {"writev",
     [](int file, off_t at, std::string_view bytes, int) {
       lseek(file, at, SEEK_SET);
       const auto parts = Halves(bytes);
       return writev(file, parts.data(), 2);
     }},
    {"pwrite", [](int file, off_t at, std::string_view bytes,
                  int) { return pwrite(file, bytes.data(), bytes.size(), at); }},
    {"pwrite64", [](int file, off_t at, std::string_view bytes,
                    int) { return pwrite64(file, bytes.data(), bytes.size(), at); }},
    {"pwritev",
     [](int file, off_t at, std::string_view bytes, int) {
       const auto parts = Halves(bytes);
       return pwritev(file, parts.data(), 2, at);
     }},
    {"pwritev64",
     [](int file, off_t at, std::string_view bytes, int) {
       const auto parts = Halves(bytes);
       return pwritev64(file, parts.data(), 2, at);
     }},
    {"pwritev2_offset",
     [](int file, off_t at, std::string_view bytes, int) {
       const auto parts = Halves(bytes);
       return pwritev2(file, parts.data(), 2, at, 0);
     }},
    {"pwritev2_position",
     [](int file, off_t at, std::string_view bytes, int) {
       lseek(file, at, SEEK_SET);
       const auto parts = Halves(bytes);
       return pwritev2(file, parts.data(), 2, -1, 0);
     }},
    {"copy_file_range_position",
     [](int file, off_t at, std::string_view bytes, int scratch) {
       lseek(file, at, SEEK_SET);
       return CopyFromScratch(scratch, bytes, file, nullptr);
     }},
    {"copy_file_range_offset", [](int file, off_t at, std::string_view bytes,
                                  int scratch) { return CopyFromScratch(scratch, bytes, file, &at); }},
    {"sendfile",
     [](int file, off_t at, std::string_view bytes, int scratch) {
       lseek(file, at, SEEK_SET);
       // The explicit ssize_t{-1} gives both returns the same type, which the lambda's deduced
       // return type needs.
       if (pwrite(scratch, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
         return ssize_t{-1};
       off_t start = 0;
       // sendfile takes no output offset, so it always writes at the file's position; there is no
       // offset variant of it.
       return sendfile(file, scratch, &start, bytes.size());
     }},
    {"splice_position",
     [](int file, off_t at, std::string_view bytes, int) {
       lseek(file, at, SEEK_SET);
       // A null output offset makes splice write at the file's position and advance it.
       return FromPipe(bytes,
                       [&](int pipe) { return splice(pipe, nullptr, file, nullptr, bytes.size(), 0); });
     }},
    {"splice_offset",
     [](int file, off_t at, std::string_view bytes, int) {
       return FromPipe(bytes, [&](int pipe) { return splice(pipe, nullptr, file, &at, bytes.size(), 0); });
     }},
};

void PrintTo(const WritePath& path, std::ostream* out) {
  *out << path.name;
}

class WriteFaults : public FaultFiles, public testing::WithParamInterface<WritePath> {
 protected:
  // A failed ASSERT in SetUp stops the test before its body runs, so no test writes through a -1
  // descriptor.
  void SetUp() override {
    ASSERT_GE(data_, 0);
    ASSERT_GE(other_, 0);
    ASSERT_GE(scratch_, 0);
  }
  // Writes the pattern's bytes [at, at + count) at `at`.
  std::string Write(int file, off_t at, std::size_t count) const {
    // The slice is the pattern's own bytes for that range, so a correctly placed write rebuilds
    // content_'s prefix, which the tests compare against.
    return Outcome(GetParam().write(
        file, at, std::string_view(content_).substr(static_cast<std::size_t>(at), count), scratch_));
  }
  std::uintmax_t DataSize() const { return std::filesystem::file_size(Os("data")); }

  // Built with the fixture, after the base's temp_ exists and before the body sets any fault, so
  // these opens meet none.
  Descriptor data_ = Open("data", O_RDWR | O_CREAT);
  Descriptor other_ = Open("other", O_RDWR | O_CREAT);
  Descriptor scratch_ = Open("scratch", O_RDWR | O_CREAT);
};

// WriteAfter(100) sets the limit at byte 100 of "data". 60 bytes at 0 end at 60 and pass; 60 at 60
// would end at 120 and are refused whole, leaving the size at 60; 40 at 60 end exactly at 100 and
// pass; rewriting 0..60 stays inside.
TEST_P(WriteFaults, AFullDiskTakesNothingPastTheLimit) {
  FaultInjection faults(Faults({Os("data")}).WriteAfter(100));
  EXPECT_EQ(Write(data_, 0, 60), "60");
  EXPECT_EQ(Write(data_, 60, 60), Failure(ENOSPC));
  EXPECT_EQ(DataSize(), 60u);
  EXPECT_EQ(Write(data_, 60, 40), "40");
  EXPECT_EQ(Write(data_, 0, 60), "60") << "a rewrite meets the same limit";
  EXPECT_EQ(Write(other_, 60, 60), "60");
  EXPECT_EQ(temp_.ReadFile("data"), content_.substr(0, 100));
  // Only the refused write leaves a marker.
  EXPECT_EQ(faults.Fired(), (Lines{"write"}));
}

// With kShort, 60 bytes at 60 are cut to the 40 that reach byte 100, then a write starting at 100
// gets ENOSPC; each leaves a marker.
TEST_P(WriteFaults, AShortWriteFillsUpToTheLimitThenTheDiskIsFull) {
  FaultInjection faults(Faults({Os("data")}).WriteAfter(100, WriteMode::kShort));
  EXPECT_EQ(Write(data_, 0, 60), "60");
  EXPECT_EQ(Write(data_, 60, 60), "40");
  EXPECT_EQ(Write(data_, 100, 10), Failure(ENOSPC));
  EXPECT_EQ(Write(data_, 0, 60), "60") << "a rewrite meets the same limit";
  EXPECT_EQ(Write(other_, 60, 60), "60");
  EXPECT_EQ(temp_.ReadFile("data"), content_.substr(0, 100));
  EXPECT_EQ(faults.Fired(), (Lines{"write", "write"}));
}

INSTANTIATE_TEST_SUITE_P(EveryWritePath, WriteFaults, testing::ValuesIn(kWritePaths),
                         [](const auto& row) { return std::string(row.param.name); });

// fsync and fdatasync both fail with EIO under the one "fsync" marker; close reports EIO yet
// releases the descriptor, which a raw int is used for so no destructor closes it again.
TEST_F(FaultFiles, SyncFailsAndCloseClosesButFails) {
  temp_.WriteFile("data", content_);
  FaultInjection faults(Faults({Os("data")}).FailFsync().FailClose());
  const int data = open(Os("data").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(data, 0);
  EXPECT_EQ(Outcome(fsync(data)), Failure(EIO));
  EXPECT_EQ(Outcome(fdatasync(data)), Failure(EIO));
  EXPECT_EQ(Outcome(close(data)), Failure(EIO));
  EXPECT_EQ(Outcome(fcntl(data, F_GETFD)), Failure(EBADF)) << "closed all the same";
  EXPECT_EQ(faults.Fired(), (Lines{"fsync", "fsync", "close"}));
}

TEST_F(FaultFiles, DeletingAndOpeningAreRefused) {
  temp_.WriteFile("data", content_);
  // The folder is opened before the faults exist; the *at calls below name "data" relative to it.
  const Descriptor folder = Open("", O_RDONLY | O_DIRECTORY);
  FaultInjection faults(Faults({Os("data")}).FailUnlink().FailOpen());
  const std::string data = Os("data");
  // unlink, unlinkat and remove are each refused under the "unlink" marker; the four open calls
  // after them, including the truncating openat and creat, are each refused under "open".
  EXPECT_EQ(Outcome(unlink(data.c_str())), Failure(EACCES));
  EXPECT_EQ(Outcome(unlinkat(folder, "data", 0)), Failure(EACCES));
  EXPECT_EQ(Outcome(remove(data.c_str())), Failure(EACCES));
  EXPECT_EQ(Outcome(open(data.c_str(), O_RDONLY)), Failure(EACCES));
  EXPECT_EQ(Outcome(open64(data.c_str(), O_RDONLY)), Failure(EACCES));
  EXPECT_EQ(Outcome(openat(folder, "data", O_WRONLY | O_CREAT | O_TRUNC, 0644)), Failure(EACCES));
  EXPECT_EQ(Outcome(creat(data.c_str(), 0644)), Failure(EACCES));
  // Unchanged content shows the refused calls neither deleted nor truncated the file.
  EXPECT_EQ(temp_.ReadFile("data"), content_) << "nothing removed or emptied";
  EXPECT_EQ(faults.Fired(), (Lines{"unlink", "unlink", "unlink", "open", "open", "open", "open"}));
}

// By default a set is refused with ENOSPC for path, link and descriptor forms alike, each marked
// "setxattr"; getxattr is not faulted and finds no attribute, and "other" still takes one.
TEST_F(FaultFiles, GivingAnExtendedAttributeFindsNoRoom) {
  temp_.WriteFile("data", content_);
  temp_.WriteFile("other", content_);
  FaultInjection faults(Faults({Os("data")}).RefuseExtendedAttributes());
  const std::string data = Os("data");
  const Descriptor file = Open("data", O_RDONLY);
  EXPECT_EQ(Outcome(setxattr(data.c_str(), "user.a", "1", 1, 0)), Failure(ENOSPC));
  EXPECT_EQ(Outcome(lsetxattr(data.c_str(), "user.a", "1", 1, 0)), Failure(ENOSPC));
  EXPECT_EQ(Outcome(fsetxattr(file, "user.a", "1", 1, 0)), Failure(ENOSPC));
  EXPECT_EQ(Outcome(getxattr(data.c_str(), "user.a", nullptr, 0)), Failure(ENODATA)) << "nothing set";
  EXPECT_EQ(Outcome(setxattr(Os("other").c_str(), "user.a", "1", 1, 0)), "0");
  EXPECT_EQ(faults.Fired(), (Lines{"setxattr", "setxattr", "setxattr"}));
}

// Refused as a right this process lacks, or by a file system that keeps no attributes, whose listing of
// them fails too; the listing of another file still works.
TEST_F(FaultFiles, GivingAnExtendedAttributeIsDeniedOrFindsNoneKept) {
  // The braces end the first object, with its own markers checked, before the second is made.
  temp_.WriteFile("data", content_);
  temp_.WriteFile("other", content_);
  const std::string data = Os("data");
  const Descriptor file = Open("data", O_RDONLY);
  {
    FaultInjection faults(Faults({Os("data")}).RefuseExtendedAttributes(AttributeRefusal::kDenied));
    EXPECT_EQ(Outcome(fsetxattr(file, "user.a", "1", 1, 0)), Failure(EPERM));
    // With kDenied the listing is left alone and returns 0 bytes, as no attribute was ever set.
    EXPECT_EQ(Outcome(listxattr(data.c_str(), nullptr, 0)), "0");
    EXPECT_EQ(faults.Fired(), (Lines{"setxattr"}));
  }
  FaultInjection faults(Faults({Os("data")}).RefuseExtendedAttributes(AttributeRefusal::kNoneKept));
  EXPECT_EQ(Outcome(lsetxattr(data.c_str(), "user.a", "1", 1, 0)), Failure(EPERM));
  // With kNoneKept all three list forms fail with EOPNOTSUPP and each leaves a "listxattr" marker.
  EXPECT_EQ(Outcome(listxattr(data.c_str(), nullptr, 0)), Failure(EOPNOTSUPP));
  EXPECT_EQ(Outcome(llistxattr(data.c_str(), nullptr, 0)), Failure(EOPNOTSUPP));
  EXPECT_EQ(Outcome(flistxattr(file, nullptr, 0)), Failure(EOPNOTSUPP));
  EXPECT_EQ(Outcome(listxattr(Os("other").c_str(), nullptr, 0)), "0");
  EXPECT_EQ(faults.Fired(), (Lines{"setxattr", "listxattr", "listxattr", "listxattr"}));
}

// The marker comes as the wait begins, so a test can act while the rename is held.
TEST_F(FaultFiles, ARenameOntoTheFaultFileIsHeldAfterItsMarker) {
  // Opened before the faults; the renameat entries name both files relative to it and ignore the
  // path arguments.
  const Descriptor folder = Open("", O_RDONLY | O_DIRECTORY);
  using Rename = int (*)(int folder, const std::string& from, const std::string& to);
  const Rename renames[] = {
      [](int, const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()); },
      [](int at, const std::string&, const std::string&) { return renameat(at, "incoming", at, "data"); },
      [](int at, const std::string&, const std::string&) { return renameat2(at, "incoming", at, "data", 0); },
  };
  constexpr auto kDelay = 1000ms;
  FaultInjection faults(Faults({Os("data")}).DelayRename(kDelay));
  // Each pass restores "old" and "new", so every rename has something to replace.
  for (std::size_t i = 0; i < std::size(renames); ++i) {
    SCOPED_TRACE(i);
    temp_.WriteFile("data", "old");
    temp_.WriteFile("incoming", "new");
    const auto start = std::chrono::steady_clock::now();
    int result = -1;
    // `result` is written by the thread and read only after the join, which orders the two
    // accesses.
    std::thread renaming([&] { result = renames[i](folder, Os("incoming"), Os("data")); });
    // Markers accumulate across passes, so the i-th rename has shown its marker once Fired() grows
    // past i; the 10 s bound keeps a missing marker from hanging the test.
    while (faults.Fired().size() == i && std::chrono::steady_clock::now() - start < 10s)
      std::this_thread::sleep_for(1ms);
    // The marker has come but the rename is still held, so "data" must still hold the old bytes.
    EXPECT_EQ(temp_.ReadFile("data"), "old");
    renaming.join();
    // Measured from before the thread started, so the whole call took at least the delay.
    EXPECT_GE(std::chrono::steady_clock::now() - start, kDelay);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(temp_.ReadFile("data"), "new");
  }
  EXPECT_EQ(faults.Fired(), (Lines{"rename", "rename", "rename"}));
}

// Every fault is set on "data", yet "other" and "sub/data", which shares the last name in another
// folder, open, read, write, sync, close, unlink and take a rename with no marker; WriteAfter(0)
// alone would refuse any write to the fault file.
TEST_F(FaultFiles, OtherFilesAreUntouched) {
  temp_.WriteFile("data", content_);
  temp_.MakeFolder("sub");
  FaultInjection faults(Faults({Os("data")})
                            .ReadEio(0, 1000)
                            .WriteAfter(0)
                            .FailFsync()
                            .FailClose()
                            .FailUnlink()
                            .FailOpen()
                            .DelayRename(1000ms));
  for (const std::string_view name : {"other", "sub/data"}) {
    SCOPED_TRACE(name);
    temp_.WriteFile(name, content_);
    temp_.WriteFile("incoming", content_);
    ASSERT_EQ(rename(Os("incoming").c_str(), Os(name).c_str()), 0);
    const int file = open(Os(name).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(file, 0);
    std::array<char, 10> bytes{};
    EXPECT_EQ(read(file, bytes.data(), bytes.size()), 10);
    EXPECT_EQ(write(file, bytes.data(), bytes.size()), 10);
    EXPECT_EQ(fsync(file), 0);
    EXPECT_EQ(fdatasync(file), 0);
    EXPECT_EQ(close(file), 0);
    EXPECT_EQ(unlink(Os(name).c_str()), 0);
  }
  EXPECT_EQ(faults.Fired(), Lines{});
}

// The descriptor's file is the one the kernel names at the fault path now: made after the faults were set,
// renamed over the path, or deleted while open.
TEST_F(FaultFiles, ADescriptorFollowsTheFileAtTheFaultPath) {
  // WriteAfter(0) refuses every write to the fault file. "data" is made after the faults and is
  // refused at once; "incoming" writes freely until it is renamed over "data".
  FaultInjection faults(Faults({Os("data")}).WriteAfter(0));
  const Descriptor created = Open("data", O_WRONLY | O_CREAT | O_EXCL);
  const Descriptor incoming = Open("incoming", O_WRONLY | O_CREAT | O_EXCL);
  ASSERT_GE(created, 0);
  ASSERT_GE(incoming, 0);
  EXPECT_EQ(Outcome(write(created, "x", 1)), Failure(ENOSPC));
  EXPECT_EQ(Outcome(write(incoming, "x", 1)), "1");

  ASSERT_EQ(rename(Os("incoming").c_str(), Os("data").c_str()), 0);
  EXPECT_EQ(Outcome(write(incoming, "x", 1)), Failure(ENOSPC)) << "renamed over the fault path";
  // The file "created" named was replaced by the rename, and its descriptor is still refused.
  EXPECT_EQ(Outcome(write(created, "x", 1)), Failure(ENOSPC)) << "replaced, so deleted";

  ASSERT_EQ(unlink(Os("data").c_str()), 0);
  // After the unlink, the renamed file's descriptor is still refused.
  EXPECT_EQ(Outcome(write(incoming, "x", 1)), Failure(ENOSPC)) << "deleted while open";
  EXPECT_EQ(faults.Fired(), (Lines{"write", "write", "write", "write"}));
}

// A path names the fault file when it has the same last name in the same folder, however it reaches it.
TEST_F(FaultFiles, AnySpellingOfTheFaultPathMeetsTheFault) {
  temp_.WriteFile("data", content_);
  temp_.MakeFolder("sub");
  temp_.WriteFile("sub/data", content_);
  // "alias" is a symlink to the temp folder itself, so "alias/data" reaches the fault file through
  // another folder name.
  std::filesystem::create_directory_symlink(temp_.OsChild(""), temp_.OsChild("alias"));
  const Descriptor folder = Open("", O_RDONLY | O_DIRECTORY);
  FaultInjection faults(Faults({Os("data")}).FailOpen());
  // Four absolute spellings, the openat and the relative open after chdir give the six "open"
  // markers expected below.
  for (const std::string& path : {Os("alias/data"), Os("./data"), Os("sub/../data"), Os("/data")})
    EXPECT_EQ(Outcome(open(path.c_str(), O_RDONLY)), Failure(EACCES)) << path;
  EXPECT_EQ(Outcome(openat(folder, "data", O_RDONLY)), Failure(EACCES));
  ASSERT_EQ(chdir(Os("").c_str()), 0);
  EXPECT_EQ(Outcome(open("data", O_RDONLY)), Failure(EACCES));

  // Same last name in a subfolder, so it is not the fault file and opens.
  const Descriptor same_name_elsewhere = Descriptor(openat(folder, "sub/data", O_RDONLY));
  EXPECT_GE(same_name_elsewhere, 0);
  EXPECT_EQ(faults.Fired(), Lines(6, "open"));
}

TEST(FaultInjection, ThePlatformFileMeetsEachFault) {
  TempFolder temp;
  const std::string content = Pattern(300);
  temp.WriteFile("data", content);
  const std::string data = temp.Child("data");
  {
    FaultInjection faults(Faults({temp.OsChild("data")}).ReadEio(100, 200));
    // A 150-byte read from 0 stops at 100; the next read, starting at 100, fails. The expected
    // bytes show the position stayed at 100, so seeking forward by 100 reaches 200 and the last
    // 100 bytes come whole.
    File file = File::OpenSharedForReading(data);
    std::string bytes(150, '\0');
    EXPECT_EQ(file.Read(bytes), 100);
    EXPECT_EQ(file.Read(bytes), -1);
    ASSERT_TRUE(file.SeekForward(100));
    EXPECT_EQ(file.Read(bytes), 100);
    EXPECT_EQ(bytes.substr(0, 100), content.substr(200));
    EXPECT_EQ(faults.Fired(), (Lines{"read", "read"}));
  }
  {
    FaultInjection faults(
        Faults({temp.OsChild("data")}).WriteAfter(100, WriteMode::kShort).FailFsync().FailClose());
    File file = File::CreateExclusive(data);
    // With kShort the first write stops at byte 100 and the next one gets ENOSPC, giving the two
    // "write" markers while Write still reports 100.
    EXPECT_EQ(file.Write(content), 100);
    EXPECT_FALSE(file.Flush());
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(faults.Fired(), (Lines{"write", "write", "fsync", "close"}));
  }
  {
    FaultInjection faults(Faults({temp.OsChild("data")}).FailUnlink().FailOpen());
    // One "unlink" marker for the delete and one "open" marker for each of the two opens.
    EXPECT_FALSE(DeleteFile(data));
    EXPECT_FALSE(File::OpenSharedForReading(data).IsOpen());
    EXPECT_FALSE(File::CreateExclusive(data).IsOpen());
    EXPECT_EQ(faults.Fired(), (Lines{"unlink", "open", "open"}));
  }
  // Only the 100 bytes that passed the limit remain.
  EXPECT_EQ(temp.ReadFile("data"), content.substr(0, 100));
  EXPECT_TRUE(DeleteFile(data)) << "the faults are gone with their object";
}

// A mistyped fault must not let its test pass without the fault.
TEST(FaultInjectionDeathTest, AValueThatDoesNotParseStopsTheProcess) {
  TempFolder temp;
  temp.WriteFile("data", "x");
  // Absolute path, since a relative one is among the values that must fail.
  const std::string data = temp.OsChild("data").string();
  const struct {
    const char* name;
    const char* value;
  } cases[] = {{"COPIER_FAULT_READ_EIO", "100"},       {"COPIER_FAULT_READ_EIO", "200-100"},
               {"COPIER_FAULT_READ_EIO", "-1-100"},    {"COPIER_FAULT_WRITE_AFTER", "1k"},
               {"COPIER_FAULT_WRITE_MODE", "full"},    {"COPIER_FAULT_FSYNC", "yes"},
               {"COPIER_FAULT_FILES", "relative/data"}};
  for (const auto& [name, value] : cases) {
    // Made here rather than in the child, which dies before it could remove its marker file.
    const FaultInjection faults(Faults({data}).ReadEio(0, 1).WriteAfter(0).FailFsync());
    // The statement runs in a child process: it overwrites one variable with its bad value, then
    // opens, reads, writes and syncs the fault file, and the child must die with a message naming
    // the variable and that value.
    EXPECT_DEATH(
        {
          setenv(name, value, 1);
          const int file = open(data.c_str(), O_RDWR);
          char byte = 0;
          [[maybe_unused]] const ssize_t read = pread(file, &byte, 1, 0);
          [[maybe_unused]] const ssize_t written = pwrite(file, &byte, 1, 0);
          [[maybe_unused]] const int synced = fsync(file);
        },
        std::string(name) + "=\"" + value + "\" is not a valid value");
  }
}

}  // namespace
}  // namespace copier
