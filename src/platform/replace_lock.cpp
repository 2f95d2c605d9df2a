#include "platform/replace_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace copier {

std::optional<File> LockReplaced(int folder, const std::string& name) {
  struct stat named {};
  if (fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return File();
    return std::nullopt;
  }
  if (!S_ISREG(named.st_mode)) return File();
  File held = File::Adopt(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // A file this user may not read, no run of the same user is reading either; it is replaced as a rename
  // alone would replace it. One that went meanwhile needs no lock.
  if (!held.IsOpen()) {
    if (errno == EACCES || errno == ENOENT) return File();
    return std::nullopt;
  }
  if (flock(held.Descriptor(), LOCK_EX | LOCK_NB) != 0) {
    const int reason = errno;
    held.Close();
    errno = reason;
    return std::nullopt;
  }
  return held;
}

}  // namespace copier
