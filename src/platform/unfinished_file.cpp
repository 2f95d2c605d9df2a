#include "platform/unfinished_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/replace_lock.h"
#include "platform/temporary_names.h"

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
    name = TemporaryName();
    const int descriptor =
        openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

// A failure of the call before keeps its own reason through what is cleaned up after it.
template <typename Act>
void KeepingReason(Act act) {
  const int reason = errno;
  act();
  errno = reason;
}

}  // namespace

UnfinishedFile::UnfinishedFile(UnfinishedFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      data_(std::move(other.data_)),
      way_(other.way_),
      temporary_name_(std::exchange(other.temporary_name_, {})) {}

UnfinishedFile& UnfinishedFile::operator=(UnfinishedFile&& other) noexcept {
  if (this != &other) {
    Discard();
    folder_ = std::move(other.folder_);
    data_ = std::move(other.data_);
    way_ = other.way_;
    temporary_name_ = std::exchange(other.temporary_name_, {});
  }
  return *this;
}

UnfinishedFile UnfinishedFile::Create(PathBelow path, FileSystemWaysCache& ways) {
  UnfinishedFile file;
  file.folder_ = HoldFolderOf(path);
  if (!file.folder_.IsOpen()) return file;
  file.way_ = ways.Of(file.folder_).naming;
  // A file system without unnamed files says so in more than one way; any refusal gets the named file,
  // whose create meets a lasting cause (no room, no right) again.
  int descriptor = file.way_ == NamingWay::kUnnamed ? CreateUnnamed(file.folder_.Descriptor()) : -1;
  if (descriptor < 0) {
    if (file.way_ == NamingWay::kUnnamed) file.way_ = NamingWay::kRenameNoReplace;
    descriptor = CreateNamed(file.folder_.Descriptor(), file.temporary_name_);
  }
  if (descriptor < 0) file.temporary_name_.clear();
  file.data_ = File::Adopt(descriptor);
  return file;
}

bool UnfinishedFile::PutInPlace(bool replace) {
  if (!IsOpen()) return false;
  const std::string& name = folder_.Name();
  if (temporary_name_.empty() && !replace) {
    // linkat refuses a taken name, which no check before it could promise.
    const bool placed = LinkUnnamed(data_.Descriptor(), folder_.Descriptor(), name.c_str());
    const bool closed = data_.Close();
    if (placed && !closed) unlinkat(folder_.Descriptor(), name.c_str(), 0);
    return placed && closed;
  }
  if (temporary_name_.empty() && !NameTemporarily()) {
    KeepingReason([this] { data_.Close(); });
    return false;
  }
  // Closed first, so that a delayed write error is met before the old file goes.
  if (!data_.Close()) {
    KeepingReason([this] { RemoveTemporary(); });
    return false;
  }
  const int folder = folder_.Descriptor();
  const bool placed = replace ? RenameTemporary()
                              : RenameWithoutReplacing(folder, temporary_name_.c_str(), folder, name.c_str(), way_);
  if (placed) {
    temporary_name_.clear();
  } else {
    KeepingReason([this] { RemoveTemporary(); });
  }
  return placed;
}

void UnfinishedFile::Discard() {
  data_.Close();  // an unnamed file is gone with its last descriptor
  RemoveTemporary();
}

bool UnfinishedFile::NameTemporarily() {
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string name = TemporaryName();
    if (LinkUnnamed(data_.Descriptor(), folder_.Descriptor(), name.c_str())) {
      temporary_name_ = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool UnfinishedFile::RenameTemporary() {
  const int folder = folder_.Descriptor();
  const std::optional<File> replaced = LockReplaced(folder, folder_.Name());
  return replaced && renameat(folder, temporary_name_.c_str(), folder, folder_.Name().c_str()) == 0;
}

void UnfinishedFile::RemoveTemporary() {
  if (temporary_name_.empty()) return;
  unlinkat(folder_.Descriptor(), temporary_name_.c_str(), 0);
  temporary_name_.clear();
}

}  // namespace copier
