// For the platform layer alone: many small calls on the entries of one folder handed to the system at
// once. Each system call costs more here than the work it asks for on a file system in memory, so a
// folder of many small files is looked at through a submission ring, a few hundred entries a call. Where
// the system offers no ring (an old kernel, a sandbox that forbids it), the calls are made one by one,
// with the same results.
#pragma once

#include <sys/stat.h>

#include <span>
#include <string>
#include <vector>

namespace copier {

struct EntryStatus {
  int error = 0;  // errno of the look, 0 when it found the entry
  mode_t mode = 0;
  std::int64_t size = 0;
};

// Of each named entry of the open folder itself: a symbolic link is not followed.
std::vector<EntryStatus> StatusOfEntries(int folder, std::span<const std::string> names);

}  // namespace copier
