#include "platform/unfinished_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "platform/replace_lock.h"

namespace copier {

namespace {

constexpr mode_t kNewFileMode = 0666;

int CreateUnnamed(int folder) {
  return openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, kNewFileMode);
}

// The first fresh name that is free; a taken one is never touched.
int CreateNamed(int folder, std::string& name) {
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = UnfinishedName();
    const int descriptor =
        openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

}  // namespace

std::string UnfinishedName() {
  static std::mt19937_64 generator{std::random_device{}()};
  return std::string(kUnfinishedNamePrefix) + std::to_string(getpid()) + "-" + std::to_string(generator());
}

UnfinishedFile::UnfinishedFile(UnfinishedFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      data_(std::move(other.data_)),
      temporary_name_(std::exchange(other.temporary_name_, {})) {}

UnfinishedFile& UnfinishedFile::operator=(UnfinishedFile&& other) noexcept {
  if (this != &other) {
    Discard();
    folder_ = std::move(other.folder_);
    data_ = std::move(other.data_);
    temporary_name_ = std::exchange(other.temporary_name_, {});
  }
  return *this;
}

UnfinishedFile UnfinishedFile::Create(PathBelow path) {
  UnfinishedFile file;
  file.folder_ = HoldFolderOf(path);
  if (!file.folder_.IsOpen()) return file;
  // A file system without unnamed files says so in more than one way; any refusal gets the named file,
  // whose create meets a lasting cause (no room, no right) again.
  int descriptor = CreateUnnamed(file.folder_.Descriptor());
  if (descriptor < 0) descriptor = CreateNamed(file.folder_.Descriptor(), file.temporary_name_);
  if (descriptor < 0) file.temporary_name_.clear();
  file.data_ = File::Adopt(descriptor);
  return file;
}

bool UnfinishedFile::PutInPlace(bool replace) {
  if (!IsOpen()) return false;
  const std::string& name = folder_.Name();
  if (temporary_name_.empty() && !replace) {
    // linkat refuses a taken name, which no check before it could promise.
    const bool placed = LinkUnnamed(name);
    const bool closed = data_.Close();
    if (placed && !closed) unlinkat(folder_.Descriptor(), name.c_str(), 0);
    return placed && closed;
  }
  if (temporary_name_.empty() && !NameTemporarily()) {
    data_.Close();
    return false;
  }
  // Closed first, so that a delayed write error is met before the old file goes.
  if (!data_.Close()) {
    RemoveTemporary();
    return false;
  }
  return RenameTemporary(replace);
}

void UnfinishedFile::Discard() {
  data_.Close();  // an unnamed file is gone with its last descriptor
  RemoveTemporary();
}

bool UnfinishedFile::NameTemporarily() {
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string name = UnfinishedName();
    if (LinkUnnamed(name)) {
      temporary_name_ = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool UnfinishedFile::LinkUnnamed(const std::string& name) {
  const int folder = folder_.Descriptor();
  // AT_EMPTY_PATH needs a capability that root has; without it the call fails with ENOENT, and an
  // unprivileged process links its unnamed file through /proc instead.
  if (linkat(data_.Descriptor(), "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno != ENOENT) return false;
  const std::string proc_path = "/proc/self/fd/" + std::to_string(data_.Descriptor());
  return linkat(AT_FDCWD, proc_path.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool UnfinishedFile::RenameTemporary(bool replace) {
  const int folder = folder_.Descriptor();
  const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
  const std::optional<File> replaced = replace ? LockReplaced(folder, folder_.Name()) : File();
  const bool renamed =
      replaced && renameat2(folder, temporary_name_.c_str(), folder, folder_.Name().c_str(), flags) == 0;
  if (renamed) {
    temporary_name_.clear();
  } else {
    const int reason = errno;
    RemoveTemporary();
    errno = reason;
  }
  return renamed;
}

void UnfinishedFile::RemoveTemporary() {
  if (temporary_name_.empty()) return;
  unlinkat(folder_.Descriptor(), temporary_name_.c_str(), 0);
  temporary_name_.clear();
}

}  // namespace copier
