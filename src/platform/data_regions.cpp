/*
 * Finds the next data of a sparse file with the SEEK_DATA and SEEK_HOLE seeks, and sets a file's
 * length with ftruncate.
 */
#include "platform/data_regions.h"

#include <unistd.h>

#include <cerrno>
#include <limits>

namespace copier {

std::optional<DataRegion> NextDataRegion(File& file, std::int64_t position) {
  const int descriptor = file.Descriptor();
  const off_t start = lseek(descriptor, position, SEEK_DATA);
  if (start < 0 && errno == ENXIO) {
    // Only a hole lies ahead, or nothing at all.
    const off_t size = lseek(descriptor, 0, SEEK_END);
    if (size < 0) return std::nullopt;
    return DataRegion{size, size};
  }
  // A file system that cannot tell holes has the rest of the file taken as data, with the position
  // put back.
  if (start < 0) {
    if (lseek(descriptor, position, SEEK_SET) < 0) return std::nullopt;
    return DataRegion{position, std::numeric_limits<std::int64_t>::max()};
  }
  const off_t end = lseek(descriptor, start, SEEK_HOLE);
  // SEEK_HOLE moves the position, so seeking back to `start` is what leaves it there.
  if (end < 0 || lseek(descriptor, start, SEEK_SET) < 0) return std::nullopt;
  return DataRegion{start, end};
}

bool SetFileSize(File& file, std::int64_t size) {
  return ftruncate(file.Descriptor(), size) == 0;
}

}  // namespace copier
