#include "platform/file_metadata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_status.h"

namespace copier {

namespace {

constexpr mode_t kPermissionBits = 07777;
constexpr blkcnt_t kBlockSize = 512;  // the unit of st_blocks, whatever the file system's block

}  // namespace

FileMetadata MetadataFromStatus(const struct stat& status) {
  return {static_cast<std::uint32_t>(status.st_mode & kPermissionBits),
          status.st_uid,
          status.st_gid,
          {status.st_atim.tv_sec, status.st_atim.tv_nsec},
          {status.st_mtim.tv_sec, status.st_mtim.tv_nsec},
          {status.st_ctim.tv_sec, status.st_ctim.tv_nsec},
          status.st_dev,
          status.st_ino,
          status.st_nlink,
          status.st_size,
          status.st_blocks * kBlockSize < status.st_size,
          S_ISREG(status.st_mode)};
}

namespace {

struct Times {
  struct timespec values[2];
};

Times TimesOf(const FileMetadata& metadata) {
  return {{{metadata.accessed.seconds, metadata.accessed.nanoseconds},
           {metadata.modified.seconds, metadata.modified.nanoseconds}}};
}

// The program never changes who it runs as, so who that is is asked once, not for every file.
struct ProcessOwner {
  uid_t user = geteuid();
  gid_t group = getegid();
};

const ProcessOwner& Self() {
  static const ProcessOwner owner;
  return owner;
}

bool GivesOwnersAway() {
  return Self().user == 0;
}

}  // namespace

bool OwnerMayWrite(const FileMetadata& metadata) {
  return (metadata.mode & S_IWUSR) != 0;
}

std::optional<FileMetadata> MetadataOf(const FolderHandle& folder) {
  struct stat status {};
  if (fstat(folder.Descriptor(), &status) != 0) return std::nullopt;
  return MetadataFromStatus(status);
}

std::optional<FileMetadata> MetadataOf(PathBelow path) {
  return MetadataOf(HoldFolderOf(path));
}

std::optional<FileMetadata> MetadataOf(const HeldFolder& entry) {
  struct stat status {};
  if (!entry.IsOpen() || fstatat(entry.Descriptor(), entry.Name().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  return MetadataFromStatus(status);
}

bool ApplyMetadata(const File& file, const FileMetadata& metadata) {
  const int descriptor = file.Descriptor();
  // Before the mode: a change of owner clears the set-id bits.
  // A new file is this process's own already; most copies need no change of owner.
  if (GivesOwnersAway() && (metadata.owner != Self().user || metadata.group != Self().group)) {
    [[maybe_unused]] const int given = fchown(descriptor, metadata.owner, metadata.group);
  }
  const Times times = TimesOf(metadata);
  return fchmod(descriptor, metadata.mode) == 0 && futimens(descriptor, times.values) == 0;
}

bool ApplyMetadata(PathBelow path, const FileMetadata& metadata) {
  const HeldFolder folder = HoldFolderOf(path);
  return folder.IsOpen() && ApplyMetadata(folder, folder.Name(), metadata);
}

bool ApplyMetadata(const HeldFolder& folder, const std::string& name, const FileMetadata& metadata) {
  const int descriptor = folder.Descriptor();
  struct stat status {};
  if (fstatat(descriptor, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (GivesOwnersAway()) {
    [[maybe_unused]] const int given =
        fchownat(descriptor, name.c_str(), metadata.owner, metadata.group, AT_SYMLINK_NOFOLLOW);
  }
  const bool mode_set = S_ISLNK(status.st_mode) || fchmodat(descriptor, name.c_str(), metadata.mode, 0) == 0;
  const Times times = TimesOf(metadata);
  return mode_set && utimensat(descriptor, name.c_str(), times.values, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace copier
