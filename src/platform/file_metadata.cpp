#include "platform/file_metadata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

NotKept& NotKept::operator|=(const NotKept& other) {
  owners = owners || other.owners;
  modes = modes || other.modes;
  times = times || other.times;
  special_files = special_files || other.special_files;
  link_metadata = link_metadata || other.link_metadata;
  extended_attributes = extended_attributes || other.extended_attributes;
  return *this;
}

bool RefusedByDesign(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

namespace {

// Records one call: a refusal by design in `not_kept`, any other failure in `applied`.
void Note(bool done, bool& not_kept, MetadataApplied& result) {
  if (done) return;
  if (RefusedByDesign(errno)) {
    not_kept = true;
  } else {
    result.applied = false;
  }
}

}  // namespace

MetadataApplied ApplyMetadata(const File& file, const FileMetadata& metadata) {
  const int descriptor = file.Descriptor();
  MetadataApplied result;
  // Before the mode: a change of owner clears the set-id bits.
  // A new file is this process's own already; most copies need no change of owner. Where the owner
  // cannot be given, the file stays the process's own, as `cp -a` run by another user leaves it.
  if (GivesOwnersAway() && (metadata.owner != Self().user || metadata.group != Self().group)) {
    const bool given = fchown(descriptor, metadata.owner, metadata.group) == 0;
    if (!given && RefusedByDesign(errno)) result.not_kept.owners = true;
  }
  Note(fchmod(descriptor, metadata.mode) == 0, result.not_kept.modes, result);
  const Times times = TimesOf(metadata);
  Note(futimens(descriptor, times.values) == 0, result.not_kept.times, result);
  return result;
}

MetadataApplied ApplyMetadata(PathBelow path, const FileMetadata& metadata) {
  const HeldFolder folder = HoldFolderOf(path);
  if (!folder.IsOpen()) return {false, {}};
  return ApplyMetadata(folder, folder.Name(), metadata);
}

MetadataApplied ApplyMetadata(const HeldFolder& folder, const std::string& name, const FileMetadata& metadata) {
  const int descriptor = folder.Descriptor();
  struct stat status {};
  if (fstatat(descriptor, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return {false, {}};
  MetadataApplied result;
  if (GivesOwnersAway()) {
    const bool given = fchownat(descriptor, name.c_str(), metadata.owner, metadata.group, AT_SYMLINK_NOFOLLOW) == 0;
    if (!given && RefusedByDesign(errno)) result.not_kept.owners = true;
  }
  if (!S_ISLNK(status.st_mode)) Note(fchmodat(descriptor, name.c_str(), metadata.mode, 0) == 0, result.not_kept.modes, result);
  const Times times = TimesOf(metadata);
  Note(utimensat(descriptor, name.c_str(), times.values, AT_SYMLINK_NOFOLLOW) == 0, result.not_kept.times, result);
  return result;
}

}  // namespace copier
