// Checks of a copy against its source: a target that already holds what the source holds, told without
// reading either or by reading both, and a finished copy read back from the disk before it gets its name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_metadata.h"
#include "platform/file_system.h"

namespace copier {

// Whether the target has the source's size and modification time (as SameModificationTime compares them,
// `target_step` being the step of the target's file system where its probe learnt it), or, for a symbolic
// link, is a link of the same text. A copy keeps the time as far as its file system can, so a target made
// by an earlier run of the same copy passes; a file merely named alike almost never does.
bool HoldsSameStamp(PathBelow source, PathBelow target, std::optional<std::int64_t> target_step);

// Whether two modification times are one time kept by two file systems in steps of different size, as
// rsync's modify window takes them: they differ by less than the coarser step of the two sides, as a
// copy's time is its source's cut (or rounded) to its file system's step. The target's side is the step
// its file system keeps, in nanoseconds, as the probe of that file system learnt it (`target_step`: 1 on
// ext4, 100 on NTFS, a second on an sshfs share or ext2 with 128-byte inodes, two on FAT). The source's
// side, and the target's where no probe could learn it, is what the times themselves show: when the part
// below the second of one ends in more zeros than the other's, that one may have been kept in steps of as
// many zeros. Times that show one step are compared exactly, so a change of a whole second between two
// such times is seen.
bool SameModificationTime(const FileTime& source, const FileTime& target,
                          std::optional<std::int64_t> target_step);

// Whether the two names name one file: the same entry reached by two paths, or two hard links of it. Such
// a target is the source itself, which no replacing or skipping may take for a copy.
bool NamesOneFile(PathBelow source, PathBelow target);

// Of two files that have one stamp, whether they also hold the same bytes.
struct ContentComparison {
  std::optional<FileMetadata> source;   // the source as it was opened, when it could be
  std::optional<std::string> mismatch;  // nothing when the bytes agree; otherwise why not (Windows-1251)
};
// Reads both whole and compares them by a checksum of each; the buffer serves both reads.
ContentComparison CompareContent(PathBelow source, PathBelow target, std::vector<char>& buffer);

// Reads the source and the copy from their starts, the copy past the system's cache, through the
// descriptors they were copied with, and compares them by a checksum of each. Nothing when they agree;
// otherwise what went wrong (Windows-1251). The buffer serves both reads.
std::optional<std::string> CopyMismatch(File& source, File& copy, std::vector<char>& buffer);

}  // namespace copier
