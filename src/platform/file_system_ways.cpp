#include "platform/file_system_ways.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/temporary_names.h"

namespace copier {

namespace {

// What a probe learnt: a way works, the file system refuses it by design, or a failure of another kind
// taught nothing.
enum class Probe { kWorks, kRefused, kFailed };

Probe Outcome(bool worked) {
  if (worked) return Probe::kWorks;
  return RefusedByFileSystem(errno) ? Probe::kRefused : Probe::kFailed;
}

Probe ProbeUnnamed(int folder) {
  const int file = openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // A kernel without unnamed files takes the flag for a folder's.
  if (file < 0) return errno == EISDIR ? Probe::kRefused : Outcome(false);
  const std::string name = TemporaryName();
  const Probe linked = Outcome(LinkUnnamed(file, folder, name.c_str()));
  if (linked == Probe::kWorks) unlinkat(folder, name.c_str(), 0);
  close(file);
  return linked;
}

// The temporary names are lower case; the same name in upper case finds the file only where case is
// folded.
bool FoldsCase(int folder, const std::string& name) {
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  struct stat status {};
  return fstatat(folder, upper.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// The smallest step of time that the file keeps its modification time in: one with all nine digits of a
// fraction and an odd second is set, and what is kept is looked at.
std::optional<std::int64_t> TimeStep(int file) {
  constexpr std::int64_t kBillion = 1000000000;
  constexpr timespec kOdd = {1600000001, 123456789};
  const timespec times[2] = {kOdd, kOdd};
  struct stat status {};
  if (futimens(file, times) != 0 || fstat(file, &status) != 0) return std::nullopt;
  // FAT keeps even seconds only, rounding one way or the other.
  if (status.st_mtim.tv_sec != kOdd.tv_sec) return 2 * kBillion;
  const std::int64_t difference = std::abs(kOdd.tv_nsec - status.st_mtim.tv_nsec);
  std::int64_t step = 1;
  while (step <= difference)
    step *= 10;
  return step;
}

// A link to the file, whose times TimeStep set, is given other times of its own: they must reach the link
// alone. Where no link can be made, none will need times.
bool LinkTimesOwn(int folder, const std::string& file) {
  constexpr timespec kLinkTime = {1500000000, 0};
  const std::string link = TemporaryName();
  if (symlinkat(file.c_str(), folder, link.c_str()) != 0) return true;
  const timespec times[2] = {kLinkTime, kLinkTime};
  struct stat linked {}, pointed{};
  const bool own = utimensat(folder, link.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 &&
                   fstatat(folder, link.c_str(), &linked, AT_SYMLINK_NOFOLLOW) == 0 &&
                   fstatat(folder, file.c_str(), &pointed, AT_SYMLINK_NOFOLLOW) == 0 &&
                   linked.st_mtim.tv_sec == kLinkTime.tv_sec && pointed.st_mtim.tv_sec != kLinkTime.tv_sec;
  unlinkat(folder, link.c_str(), 0);
  return own;
}

// The way of a named temporary, tried on an empty file of such a name, which also tells about case and
// times.
std::optional<FileSystemWays> ProbeNamed(int folder) {
  const std::string first = TemporaryName();
  const std::string second = TemporaryName();
  const int file = openat(folder, first.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) return std::nullopt;
  const std::optional<std::int64_t> time_step = TimeStep(file);
  close(file);
  std::optional<FileSystemWays> ways = FileSystemWays{.naming = NamingWay::kRenameNoReplace,
                                                      .folds_case = FoldsCase(folder, first),
                                                      .link_times_own = LinkTimesOwn(folder, first),
                                                      .time_step = time_step};
  const Probe renamed = Outcome(renameat2(folder, first.c_str(), folder, second.c_str(), RENAME_NOREPLACE) == 0);
  if (renamed == Probe::kRefused) {
    const Probe linked = Outcome(linkat(folder, first.c_str(), folder, second.c_str(), 0) == 0);
    ways->naming = linked == Probe::kWorks ? NamingWay::kLink : NamingWay::kLookThenRename;
    if (linked == Probe::kFailed) ways.reset();
  } else if (renamed == Probe::kFailed) {
    ways.reset();
  }
  unlinkat(folder, first.c_str(), 0);
  unlinkat(folder, second.c_str(), 0);
  return ways;
}

// FUSE and the network file systems of Linux, by their magic numbers.
bool PassesCallsOn(int folder) {
  constexpr std::array<std::uint32_t, 8> kKinds = {
      0x65735546,  // FUSE: NTFS through ntfs-3g, exFAT, sshfs
      0x6969,      // NFS
      0x517B,      // SMB
      0xFE534D42,  // SMB2
      0xFF534D42,  // CIFS
      0x00C36400,  // Ceph
      0x01021997,  // 9P
      0x5346414F,  // AFS
  };
  struct statfs status {};
  if (fstatfs(folder, &status) != 0) return true;
  const auto kind = static_cast<std::uint32_t>(status.f_type);
  return std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end();
}

std::optional<FileSystemWays> ProbeNamedAndUnnamed(int folder) {
  std::optional<FileSystemWays> ways = ProbeNamed(folder);
  if (!ways) return std::nullopt;
  ways->passes_calls_on = PassesCallsOn(folder);
  const Probe unnamed = ProbeUnnamed(folder);
  if (unnamed == Probe::kFailed) return std::nullopt;
  if (unnamed == Probe::kWorks) ways->naming = NamingWay::kUnnamed;
  return ways;
}

// The probe's files come and go in a folder of the user's, whose modification time they would change: it
// is set back, as a run that finds every target identical changes nothing.
std::optional<FileSystemWays> ProbeFolder(int folder) {
  const int readable = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat before {};
  const bool looked = readable >= 0 && fstat(readable, &before) == 0;
  std::optional<FileSystemWays> ways = ProbeNamedAndUnnamed(folder);
  if (looked) {
    const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    futimens(readable, times);
  }
  if (readable >= 0) close(readable);
  return ways;
}

}  // namespace

bool RefusedByFileSystem(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
}

bool LinkUnnamed(int file, int folder, const char* name) {
  // AT_EMPTY_PATH needs a capability that root has; without it the call fails with ENOENT, and an
  // unprivileged process links its unnamed file through /proc instead.
  if (linkat(file, "", folder, name, AT_EMPTY_PATH) == 0) return true;
  if (errno != ENOENT) return false;
  const std::string proc_path = "/proc/self/fd/" + std::to_string(file);
  return linkat(AT_FDCWD, proc_path.c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0;
}

bool RenameWithoutReplacing(int from_folder, const char* from, int to_folder, const char* to, NamingWay way) {
  if (way <= NamingWay::kRenameNoReplace) {
    if (renameat2(from_folder, from, to_folder, to, RENAME_NOREPLACE) == 0) return true;
    if (!RefusedByFileSystem(errno)) return false;
  }
  if (way <= NamingWay::kLink) {
    if (linkat(from_folder, from, to_folder, to, 0) == 0) {
      // The entry has its new name; should the old one stay, it is a second name of it, not a loss.
      unlinkat(from_folder, from, 0);
      return true;
    }
    if (!RefusedByFileSystem(errno)) return false;
  }
  struct stat existing {};
  if (fstatat(to_folder, to, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return errno == ENOENT && renameat(from_folder, from, to_folder, to) == 0;
}

FileSystemWays FileSystemWaysCache::Of(const HeldFolder& folder) {
  if (folder.Folder() != nullptr && folder.Folder() == last_folder_) return last_ways_;
  struct stat status {};
  if (fstat(folder.Descriptor(), &status) != 0) return {};
  const auto known = by_device_.find(status.st_dev);
  std::optional<FileSystemWays> ways;
  if (known != by_device_.end()) {
    ways = known->second;
  } else {
    // The probe's own failures are no one's concern.
    const int saved = errno;
    ways = ProbeFolder(folder.Descriptor());
    errno = saved;
    if (ways) by_device_.emplace(status.st_dev, *ways);
  }
  if (!ways) return {};
  last_folder_ = folder.Folder();
  last_ways_ = *ways;
  return *ways;
}

}  // namespace copier
