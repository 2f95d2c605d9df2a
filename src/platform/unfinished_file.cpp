#include "platform/unfinished_file.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/file_system.h"

namespace copier {

namespace {

// A signal handler can reach nothing but static storage and may not allocate, so the path waits here,
// whole, behind a flag that says whether it may be read.
constexpr std::size_t kLongestPath = 4096;
char unfinished_path[kLongestPath + 1];
std::atomic<bool> marked{false};

}  // namespace

void MarkUnfinishedFile(std::string_view path) {
  marked.store(false);
  const auto os_path = OsPath(path);
  if (!os_path || os_path->size() > kLongestPath) return;
  std::memcpy(unfinished_path, os_path->c_str(), os_path->size() + 1);
  marked.store(true);
}

void ClearUnfinishedFile() {
  marked.store(false);
}

void DeleteUnfinishedFileFromSignal() {
  if (marked.exchange(false)) unlink(unfinished_path);
}

}  // namespace copier
