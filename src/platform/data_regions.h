// The data of a sparse file, found with the file system's own map of its holes, so that a copy skips the
// holes rather than writing zeros that would take real room on the disk.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/file_system.h"

namespace copier {

// [start, end): the next data of the file from `position` on. At the end of the file both are its size; a
// file system that cannot tell holes gives the rest of the file as data. Leaves the file's position at
// `start`. Nothing when the file cannot be sought.
struct DataRegion {
  std::int64_t start = 0;
  std::int64_t end = 0;
};
std::optional<DataRegion> NextDataRegion(File& file, std::int64_t position);

// Makes the file end at `size`: a hole skipped at its end is part of it all the same.
bool SetFileSize(File& file, std::int64_t size);

}  // namespace copier
