// What travels with a file besides its bytes, as `cp -a` keeps it: permission bits, owner and group, and
// the access and modification times to the nanosecond; and what tells that two names share one file, or
// that a file was changed since it was looked at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace copier {

struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  bool operator==(const FileTime&) const = default;
};

struct FileMetadata {
  std::uint32_t mode = 0;  // the permission bits with set-id and sticky bits
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  FileTime accessed;
  FileTime modified;
  // Moves with every change of the file's data or attributes, and no program can set it back.
  FileTime changed;
  // Names of one file share these; a file with more than one name is a hard link.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t link_count = 0;
  std::int64_t size = 0;  // when it was looked at
  // Fewer blocks are given to it than its size needs: it may have holes.
  bool sparse = false;
  bool regular = false;  // a regular file, not a link, folder or special file
};

// Whether its owner may write it; a file that the owner may not is read-only, which its attribute word
// shows and which protects it from deletion.
bool OwnerMayWrite(const FileMetadata& metadata);

std::optional<FileMetadata> MetadataOf(const FolderHandle& folder);
// Of the entry itself: a symbolic link is not followed.
std::optional<FileMetadata> MetadataOf(PathBelow path);
std::optional<FileMetadata> MetadataOf(const HeldFolder& entry);

// What a destination file system refuses to keep by design (EPERM, ENOTSUP or ENOSYS: NTFS through
// ntfs-3g, exFAT and FAT keep no POSIX owners, exFAT and sshfs make no links or FIFOs and keep no extended
// attributes), as against a failure for one file.
struct NotKept {
  bool owners = false;
  bool modes = false;
  bool times = false;
  bool special_files = false;  // symbolic links, FIFOs, device nodes
  bool link_metadata = false;  // the times and owner of a symbolic link itself
  bool extended_attributes = false;
  NotKept& operator|=(const NotKept& other);
};

// Whether a call's failure is such a refusal.
bool RefusedByDesign(int error);

struct MetadataApplied {
  bool applied = true;  // false when a call failed for another reason
  NotKept not_kept;
};

// Owner and group are given only where the system lets this process give them away (as root), as `cp -a`
// does; then the mode and the times.
MetadataApplied ApplyMetadata(const File& file, const FileMetadata& metadata);
// To the entry itself; a symbolic link gets owner and times, as it has no mode of its own.
MetadataApplied ApplyMetadata(PathBelow path, const FileMetadata& metadata);
// To the entry of that name in the folder.
MetadataApplied ApplyMetadata(const HeldFolder& folder, const std::string& name, const FileMetadata& metadata);

}  // namespace copier
