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

// Whether the target has the source's size and modification time (as SameModificationTime compares it,
// `time_step` being the target file system's step learnt by its probe), or, for a symbolic link, is a link
// of the same text. A copy keeps the time as far as its file system can, so a target made by an earlier run
// of the same copy passes; a file merely named alike almost never does.
bool HoldsSameStamp(PathBelow source, PathBelow target, std::int64_t time_step);

// Whether two modification times are one time kept by two file systems in steps of different size, as
// rsync's modify window takes them: they differ by less than the coarser step. That step is `granularity`
// (in nanoseconds) where the file systems' types tell it (FAT: two seconds), or what the times themselves
// show, as a copy's time is its source's cut to its file system's step: when the part below the second of
// one ends in more zeros than the other's, that one was kept in steps of as many zeros (ext2 and ext3
// with 128-byte inodes, or an sshfs share: whole seconds; exFAT: 10 ms; NTFS: 100 ns). Two times that show
// the same step are compared exactly, so a change of a whole second between two such times is seen.
bool SameModificationTime(const FileTime& source, const FileTime& target, std::int64_t granularity);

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
