// Checks of a copy against its source: a target that already holds what the source holds, told without
// reading either, and a finished copy read back from the disk before it gets its name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace copier {

// Whether the target has the source's size and modification time, or, for a symbolic link, is a link of
// the same text. A copy keeps the time as far as its file system can, so a target made by an earlier run
// of the same copy passes; a file merely named alike almost never does. The times are compared in steps
// of `time_step` nanoseconds, the target file system's: they agree when they differ by less.
bool HoldsSameStamp(PathBelow source, PathBelow target, std::int64_t time_step);

// Whether the two names name one file: the same entry reached by two paths, or two hard links of it. Such
// a target is the source itself, which no replacing or skipping may take for a copy.
bool NamesOneFile(PathBelow source, PathBelow target);

// Reads the source and the copy from their starts, the copy past the system's cache, through the
// descriptors they were copied with, and compares them by a checksum of each. Nothing when they agree;
// otherwise what went wrong (Windows-1251). The buffer serves both reads.
std::optional<std::string> CopyMismatch(File& source, File& copy, std::vector<char>& buffer);

}  // namespace copier
