#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/batched_calls.h"
#include "platform/cp1251.h"
#include "platform/file_status.h"
#include "platform/name_escape.h"
#include "platform/name_order.h"

namespace copier {

namespace {

FileAttributes AttributeWord(mode_t mode, std::string_view name) {
  FileAttributes word = 0;
  if (S_ISLNK(mode)) {
    word = kAttributeReparsePoint | kAttributeArchive;
  } else if (S_ISDIR(mode)) {
    word = kAttributeDirectory;
  } else if (S_ISREG(mode)) {
    word = kAttributeArchive;
  } else {
    word = kAttributeDevice;
  }
  if ((mode & S_IWUSR) == 0) word |= kAttributeReadOnly;
  if (!name.empty() && name.front() == '.') word |= kAttributeHidden;
  return word;
}

std::string_view LastComponent(std::string_view os_path) {
  while (os_path.size() > 1 && os_path.back() == '/')
    os_path.remove_suffix(1);
  const auto slash = os_path.rfind('/');
  return slash == std::string_view::npos ? os_path : os_path.substr(slash + 1);
}

// The folder that holds the last component of an absolute path; "/" for the root and what lies in it.
std::string ParentOf(std::string_view os_path) {
  while (os_path.size() > 1 && os_path.back() == '/')
    os_path.remove_suffix(1);
  const auto slash = os_path.rfind('/');
  return slash == 0 || slash == std::string_view::npos ? "/" : std::string(os_path.substr(0, slash));
}

// A held path in the system's bytes with "/" separators; the separators go first, since a "\\" that a
// name really holds is escaped and must come back as itself.
std::optional<std::string> SystemPath(std::string_view path) {
  std::string separated(path);
  for (char& c : separated) {
    if (c == '\\') c = '/';
  }
  auto system_path = SystemFromHeld(separated);
  // The system would cut the path at a zero byte and name another file.
  if (!system_path || system_path->find('\0') != std::string::npos) return std::nullopt;
  return system_path;
}

// An entry with its sort key, worked out once rather than at every comparison of the sort.
struct Listed {
  std::u16string key;
  std::string system_name;
  FolderEntry entry;
};

std::vector<FolderEntry> InNameOrder(std::vector<Listed> listed) {
  std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
    return a.key != b.key ? a.key < b.key : a.system_name < b.system_name;
  });
  std::vector<FolderEntry> entries;
  entries.reserve(listed.size());
  for (Listed& item : listed)
    entries.push_back(std::move(item.entry));
  return entries;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens a regular file without following a symbolic link at the name and without waiting for a FIFO's
// other end (O_NONBLOCK changes nothing else for a regular file).
int OpenRegular(int folder, const std::string& name, int flags, struct stat& opened) {
  const int descriptor = openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (descriptor < 0) return -1;
  if (fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

// The same, then takes the lock. An exclusive lock taken on a file that another process has meanwhile
// renamed away or replaced locks nothing anyone else will look at, so a writer's file must still be the
// one the name names; a reader may read the old one.
int OpenRegularLocked(int folder, const std::string& name, int flags, int lock, struct stat& opened) {
  const int descriptor = OpenRegular(folder, name, flags, opened);
  if (descriptor < 0) return -1;
  bool usable = flock(descriptor, lock | LOCK_NB) == 0;
  if (usable && lock == LOCK_EX) {
    struct stat named {};
    usable = fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named);
  }
  if (!usable) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

int OpenRegularLocked(int folder, const std::string& name, int flags, int lock) {
  struct stat opened {};
  return OpenRegularLocked(folder, name, flags, lock, opened);
}

// Only an existing file that its owner may write is emptied; nothing is emptied when the create fails.
int CreatedForWriting(int folder, const std::string& name) {
  struct stat opened {};
  const int descriptor = OpenRegularLocked(folder, name, O_WRONLY | O_CREAT, LOCK_EX, opened);
  if (descriptor < 0) return -1;
  const bool writable = (opened.st_mode & S_IWUSR) != 0;
  if (!writable || (opened.st_size > 0 && ftruncate(descriptor, 0) != 0)) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

// The create itself fails when the name is taken, by whatever, so the file is a regular one this call
// made. No other copy of the program renames or replaces a file it has not locked, so the lock needs no
// check that the name still names the file.
int CreatedNew(int folder, const std::string& name) {
  const int descriptor =
      openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0 || flock(descriptor, LOCK_EX | LOCK_NB) == 0) return descriptor;
  close(descriptor);
  return -1;
}

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The folder `name` inside another; a symbolic link there is refused, not followed.
FolderHandle EnterOs(int folder, const std::string& name) {
  return FolderHandle(openat(folder, name.c_str(), kFolderFlags | O_NOFOLLOW));
}

std::string IdentityOf(int descriptor) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0) return {};
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

// Makes a folder in another and enters it; one that exists already counts when it is a folder itself.
FolderHandle MakeAndEnter(int folder, const std::string& name, bool& made) {
  made = mkdirat(folder, name.c_str(), 0777) == 0;
  if (!made && errno != EEXIST) return FolderHandle();
  return EnterOs(folder, name);
}

// The operating system's names of the components of a relative engine path, or nothing when one of them
// is ".." or the path holds what no real name can.
std::optional<std::vector<std::string>> ComponentsBelow(std::string_view relative) {
  const auto os_relative = SystemPath(relative);
  if (!os_relative) return std::nullopt;
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= os_relative->size()) {
    const std::size_t end = std::min(os_relative->find('/', start), os_relative->size());
    std::string component = os_relative->substr(start, end - start);
    if (component == "..") return std::nullopt;
    if (!component.empty() && component != ".") components.push_back(std::move(component));
    start = end + 1;
  }
  return components;
}

// The folder that holds the last component of the path, reached without following a link below the
// path's own folder, and that component's name.
struct ParentBelow {
  std::shared_ptr<const FolderHandle> folder;
  std::string name;
  bool kept_before = false;  // found in the cache rather than walked to now

  int Descriptor() const { return folder->Descriptor(); }
};

// A walk refused before any call of the system leaves its reason in errno all the same, so that no
// failure reads "Success".
std::optional<ParentBelow> Refused(int reason) {
  errno = reason;
  return std::nullopt;
}

// A path cut at its last separator: the folder part as it is spelt, and the system's name of what follows
// it, when that is a plain name (not empty, "." or "..", nor an escape of "/"): then the spelling names
// the folder that holds the name.
struct SpeltPath {
  std::string_view folder;
  std::string name;
};

std::optional<SpeltPath> SpeltFolder(std::string_view relative) {
  const std::size_t cut = relative.find_last_of("\\/");
  if (cut == std::string_view::npos) return std::nullopt;
  auto name = SystemPath(relative.substr(cut + 1));
  if (!name || name->empty() || *name == "." || *name == ".." || name->find('/') != std::string::npos)
    return std::nullopt;
  return SpeltPath{relative.substr(0, cut), std::move(*name)};
}

// The kept folder when the path spells its folder as the path that led there did, which spares
// converting and splitting the whole path again.
std::optional<ParentBelow> KeptBySpelling(PathBelow path) {
  if (path.cache == nullptr || !path.folder.Exists()) return std::nullopt;
  auto spelt = SpeltFolder(path.relative);
  if (!spelt) return std::nullopt;
  auto kept = path.cache->FindSpelt(path.folder.Identity(), spelt->folder);
  if (!kept) return std::nullopt;
  return ParentBelow{std::move(kept), std::move(spelt->name), true};
}

std::optional<ParentBelow> OpenParentBelow(PathBelow path) {
  if (auto kept = KeptBySpelling(path)) return kept;
  auto components = ComponentsBelow(path.relative);
  if (!components || components->empty()) return Refused(EINVAL);
  if (!path.folder.Exists()) return Refused(path.folder.OpenError());
  const std::string name = components->back();
  components->pop_back();
  if (components->empty()) return ParentBelow{path.folder.SharedFolder(), name, false};
  const int top = path.folder.Folder().Descriptor();
  std::string key = path.folder.Identity();
  for (const std::string& component : *components) {
    key += '\0';
    key += component;
  }
  if (path.cache != nullptr) {
    if (auto kept = path.cache->Find(key)) return ParentBelow{std::move(kept), name, true};
  }
  FolderHandle folder = EnterOs(top, components->front());
  for (std::size_t i = 1; i < components->size() && folder.IsOpen(); ++i)
    folder = EnterOs(folder.Descriptor(), (*components)[i]);
  if (!folder.IsOpen()) return std::nullopt;
  auto walked = std::make_shared<const FolderHandle>(std::move(folder));
  if (path.cache != nullptr) {
    const auto spelt = SpeltFolder(path.relative);
    // A path whose spelling names no folder is found by its components alone.
    path.cache->Keep(std::move(key), spelt ? path.folder.Identity() : std::string(),
                     spelt ? std::string(spelt->folder) : std::string(), walked);
  }
  return ParentBelow{std::move(walked), name, false};
}

// A folder or a folder above it that nothing has the name of any more is gone, not a failure.
FolderRemoval RemovalOf(bool removed) {
  if (removed) return FolderRemoval::Removed;
  return errno == ENOENT ? FolderRemoval::Gone : FolderRemoval::Failed;
}

// Like Refused, for a removal.
FolderRemoval FailedFor(int reason) {
  errno = reason;
  return FolderRemoval::Failed;
}

bool WasRemoved(int folder) {
  struct stat status {};
  return fstat(folder, &status) != 0 || status.st_nlink == 0;
}

// Does `act` in the folder holding the path's last component. A kept folder may have been removed since
// it was kept, which is not worth a check on every use: only when the act fails there and the folder is
// gone is it walked to afresh and the act tried once more.
template <typename Result, typename Act>
Result InFolderBelow(PathBelow path, Result failed, Act act) {
  auto parent = OpenParentBelow(path);
  if (!parent) return failed;
  const Result result = act(parent->Descriptor(), parent->name);
  if (result != failed || !parent->kept_before || !WasRemoved(parent->Descriptor())) return result;
  path.cache->Forget();
  parent = OpenParentBelow(path);
  return parent ? act(parent->Descriptor(), parent->name) : failed;
}

// The refusal of a read-only file gives its own reason rather than whatever an earlier call left.
bool RefuseReadOnly() {
  errno = EACCES;
  return false;
}

}  // namespace

std::shared_ptr<const FolderHandle> FolderCache::Find(std::string_view key) const {
  return key == key_ ? folder_ : nullptr;
}

std::shared_ptr<const FolderHandle> FolderCache::FindSpelt(std::string_view identity,
                                                           std::string_view spelling) const {
  return !identity.empty() && identity == identity_ && spelling == spelling_ ? folder_ : nullptr;
}

void FolderCache::Keep(std::string key, std::string identity, std::string spelling,
                       std::shared_ptr<const FolderHandle> folder) {
  key_ = std::move(key);
  identity_ = std::move(identity);
  spelling_ = std::move(spelling);
  folder_ = std::move(folder);
}

void FolderCache::Forget() {
  *this = FolderCache();
}

HeldFolder HoldFolderOf(PathBelow path) {
  std::optional<ParentBelow> parent = OpenParentBelow(path);
  if (!parent) return HeldFolder();
  return HeldFolder(std::move(parent->folder), std::move(parent->name));
}

bool IsDrivePath(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  const char letter = path[0];
  const bool is_letter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  return is_letter && (path.size() == 2 || path[2] == '\\' || path[2] == '/');
}

bool IsAbsolutePath(std::string_view path) {
  return path.starts_with('/') || path.starts_with('\\') || IsDrivePath(path);
}

std::optional<std::string> OsPath(std::string_view path) {
  if (IsDrivePath(path)) return std::nullopt;
  auto os_path = SystemPath(path);
  if (os_path && !os_path->starts_with('/')) return std::nullopt;
  return os_path;
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), missing_(other.missing_) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  std::swap(descriptor_, other.descriptor_);
  std::swap(missing_, other.missing_);
  return *this;
}

FolderHandle::~FolderHandle() {
  if (descriptor_ >= 0) close(descriptor_);
}

int FolderHandle::Release() {
  return std::exchange(descriptor_, -1);
}

FolderHandle FolderHandle::Enter(std::string_view name) const {
  const auto components = ComponentsBelow(name);
  if (!IsOpen() || !components || components->size() != 1) return FolderHandle();
  return EnterOs(descriptor_, components->front());
}

NamedFolder NamedFolder::Open(std::string_view path) {
  NamedFolder named;
  const auto os_path = OsPath(path);
  if (!os_path) {
    named.error_ = EINVAL;
    return named;
  }
  std::string rest = *os_path;
  named.folder_ = std::make_shared<const FolderHandle>(open(rest.c_str(), kFolderFlags));
  if (named.folder_->IsOpen()) {
    named.error_ = 0;
    named.name_ = std::string(LastComponent(rest));
    named.holder_ = FolderHandle(open(ParentOf(rest).c_str(), kFolderFlags));
    named.Identify();
    return named;
  }
  // Up to the deepest folder of the path that exists, remembering the levels below it.
  int error = errno;
  while (error == ENOENT && rest != "/") {
    named.missing_.insert(named.missing_.begin(), std::string(LastComponent(rest)));
    rest = ParentOf(rest);
    named.holder_ = FolderHandle(open(rest.c_str(), kFolderFlags));
    if (named.holder_.IsOpen()) {
      named.error_ = ENOENT;
      return named;
    }
    error = errno;
  }
  named.error_ = error;
  named.missing_.clear();
  return named;
}

const FolderHandle& NamedFolder::Folder() const {
  static const FolderHandle kNone;
  return folder_ != nullptr ? *folder_ : kNone;
}

void NamedFolder::Identify() {
  identity_ = IdentityOf(folder_->Descriptor());
}

FolderCreation NamedFolder::CreateMissing() {
  if (Exists()) return FolderCreation::Existed;
  if (!holder_.IsOpen()) return FolderCreation::Failed;
  FolderHandle folder;
  bool made = false;
  for (const std::string& name : missing_) {
    if (name == "." || name == "..") return FolderCreation::Failed;
    folder = MakeAndEnter(folder.IsOpen() ? folder.Descriptor() : holder_.Descriptor(), name, made);
    if (!folder.IsOpen()) return FolderCreation::Failed;
  }
  folder_ = std::make_shared<const FolderHandle>(std::move(folder));
  error_ = 0;
  Identify();
  return made ? FolderCreation::Created : FolderCreation::Existed;
}

bool NamedFolder::LiesWithin(const NamedFolder& other) const {
  const std::string& within = other.Identity();
  FolderHandle folder(openat(Exists() ? folder_->Descriptor() : holder_.Descriptor(), ".", kFolderFlags));
  while (folder.IsOpen() && !within.empty()) {
    const std::string identity = IdentityOf(folder.Descriptor());
    if (identity == within) return true;
    FolderHandle parent(openat(folder.Descriptor(), "..", kFolderFlags));
    // The root is its own parent.
    if (!parent.IsOpen() || IdentityOf(parent.Descriptor()) == identity) return false;
    folder = std::move(parent);
  }
  return false;
}

FolderRemoval NamedFolder::RemoveIfEmpty() const {
  if (IsMissing()) return FolderRemoval::Gone;
  if (!Exists()) return FailedFor(error_);
  // The root has no name in a parent: it is no more removable than rmdir("/") finds it.
  if (!holder_.IsOpen() || name_.empty()) return FailedFor(EBUSY);
  struct stat named {};
  if (fstatat(holder_.Descriptor(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return RemovalOf(false);
  struct stat opened {};
  if (fstat(folder_->Descriptor(), &opened) != 0) return FolderRemoval::Failed;
  // The name now names another entry than the folder the run held, which is not this run's to remove.
  if (!SameFile(named, opened)) return FailedFor(ESTALE);
  return RemovalOf(unlinkat(holder_.Descriptor(), name_.c_str(), AT_REMOVEDIR) == 0);
}

std::optional<std::vector<FolderEntry>> ListFolder(const FolderHandle& folder, std::string_view mask) {
  if (!folder.IsOpen()) return std::nullopt;
  const int readable = openat(folder.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (readable < 0) return std::nullopt;
  DIR* directory = fdopendir(readable);
  if (directory == nullptr) {
    close(readable);
    return std::nullopt;
  }
  const std::string os_mask = SystemFromHeld(mask).value_or("");
  const bool all = mask == "*";
  std::vector<std::string> names;
  bool complete = true;
  while (true) {
    // End and failure look alike but for errno: a listing cut short must not pass for the whole folder.
    errno = 0;
    const dirent* item = readdir(directory);
    if (item == nullptr) {
      complete = errno == 0;
      break;
    }
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    if (!all && fnmatch(os_mask.c_str(), item->d_name, 0) != 0) continue;
    names.emplace_back(name);
  }
  const int error = errno;
  closedir(directory);
  if (!complete) {
    errno = error;
    return std::nullopt;
  }
  const std::vector<EntryStatus> statuses = StatusOfEntries(folder.Descriptor(), names);
  std::vector<Listed> listed;
  listed.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const EntryStatus& status = statuses[i];
    // An entry removed since it was listed is simply gone; one that cannot be looked at is not.
    if (status.error == ENOENT) continue;
    if (status.error != 0) {
      errno = status.error;
      return std::nullopt;
    }
    const std::string& name = names[i];
    listed.push_back(
        {NameOrderKey(name), name, {HeldFromSystem(name), status.size, AttributeWord(status.mode, name)}});
  }
  return InNameOrder(std::move(listed));
}

std::optional<std::vector<FolderEntry>> ListFolder(std::string_view folder, std::string_view mask) {
  return ListFolder(NamedFolder::Open(folder).Folder(), mask);
}

std::optional<FileAttributes> AttributesOf(std::string_view path) {
  const auto os_path = OsPath(path);
  if (!os_path) return std::nullopt;
  struct stat status {};
  if (lstat(os_path->c_str(), &status) != 0) return std::nullopt;
  return AttributeWord(status.st_mode, LastComponent(*os_path));
}

bool CanEnterFolder(std::string_view path) {
  const auto os_path = OsPath(path);
  if (!os_path) return false;
  struct stat status {};
  return stat(os_path->c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         access(os_path->c_str(), X_OK) == 0;
}

std::optional<FileAttributes> AttributesOf(PathBelow path) {
  struct stat status {};
  std::string name;
  const bool found = InFolderBelow(path, false, [&](int folder, const std::string& last) {
    name = last;
    return fstatat(folder, last.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  });
  if (!found) return std::nullopt;
  return AttributeWord(status.st_mode, name);
}

std::optional<FileStamp> StampOf(PathBelow path) {
  struct stat status {};
  const bool found = InFolderBelow(path, false, [&](int folder, const std::string& last) {
    return fstatat(folder, last.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  });
  if (!found || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileStamp{status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

// One look serves both questions: an entry found proves its folder there, and only a name found free in
// a kept folder needs the folder itself looked at, as a removed folder finds no name either.
PlaceBelow LookUp(PathBelow path) {
  auto parent = OpenParentBelow(path);
  if (!parent) return {};
  const auto look = [&parent] {
    struct stat status {};
    if (fstatat(parent->Descriptor(), parent->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
      return PlaceBelow{true, std::nullopt};
    return PlaceBelow{true, AttributeWord(status.st_mode, parent->name)};
  };
  const PlaceBelow place = look();
  if (place.entry || !parent->kept_before || !WasRemoved(parent->Descriptor())) return place;
  path.cache->Forget();
  parent = OpenParentBelow(path);
  return parent ? look() : PlaceBelow{};
}

bool CreateFolder(std::string_view path) {
  const auto os_path = OsPath(path);
  return os_path && mkdir(os_path->c_str(), 0777) == 0;
}

FolderCreation CreateFolderPathBelow(PathBelow path) {
  const auto components = ComponentsBelow(path.relative);
  if (!components || !path.folder.Exists()) {
    errno = components ? path.folder.OpenError() : EINVAL;
    return FolderCreation::Failed;
  }
  FolderHandle folder;
  bool made = false;
  for (const std::string& name : *components) {
    folder =
        MakeAndEnter(folder.IsOpen() ? folder.Descriptor() : path.folder.Folder().Descriptor(), name, made);
    if (!folder.IsOpen()) return FolderCreation::Failed;
  }
  return made ? FolderCreation::Created : FolderCreation::Existed;
}

bool RemoveFolder(std::string_view path) {
  const auto os_path = OsPath(path);
  return os_path && rmdir(os_path->c_str()) == 0;
}

bool DeleteFile(std::string_view path) {
  const auto os_path = OsPath(path);
  if (!os_path) return false;
  struct stat status {};
  if (lstat(os_path->c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return false;
  if (!S_ISLNK(status.st_mode) && (status.st_mode & S_IWUSR) == 0) return false;
  return unlink(os_path->c_str()) == 0;
}

FolderRemoval RemoveFolder(PathBelow path) {
  if (path.folder.IsMissing()) return FolderRemoval::Gone;
  return RemovalOf(InFolderBelow(path, false, [](int folder, const std::string& name) {
    return unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
  }));
}

bool DeleteFile(PathBelow path) {
  return InFolderBelow(path, false, [](int folder, const std::string& name) {
    struct stat status {};
    if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
      return false;
    if ((status.st_mode & S_IWUSR) == 0) return RefuseReadOnly();
    return unlinkat(folder, name.c_str(), 0) == 0;
  });
}

namespace {

// The change time tells what the size and the modification time may not: data written back with its old
// time. A move that deletes one name of a file changes it for the other names as well, though, so it
// cannot tell for a file of several names.
bool Unchanged(const FileMetadata& copied, const struct stat& status) {
  const FileMetadata now = MetadataFromStatus(status);
  return now.device == copied.device && now.inode == copied.inode && now.size == copied.size &&
         now.modified == copied.modified && (now.changed == copied.changed || copied.link_count > 1);
}

}  // namespace

SourceDeletion DeleteIfUnchanged(PathBelow path, const FileMetadata& copied) {
  return InFolderBelow(path, SourceDeletion::Failed, [&copied](int folder, const std::string& name) {
    struct stat status {};
    if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return SourceDeletion::Failed;
    if (!Unchanged(copied, status)) return SourceDeletion::Changed;
    if (S_ISREG(status.st_mode) && (status.st_mode & S_IWUSR) == 0) {
      RefuseReadOnly();
      return SourceDeletion::Failed;
    }
    return unlinkat(folder, name.c_str(), 0) == 0 ? SourceDeletion::Deleted : SourceDeletion::Failed;
  });
}

bool RenameFile(std::string_view from, std::string_view to) {
  const auto os_from = OsPath(from);
  const auto os_to = OsPath(to);
  return os_from && os_to && rename(os_from->c_str(), os_to->c_str()) == 0;
}

bool RenameToNewName(std::string_view from, std::string_view to) {
  const auto os_from = OsPath(from);
  const auto os_to = OsPath(to);
  if (!os_from || !os_to) return false;
  if (renameat2(AT_FDCWD, os_from->c_str(), AT_FDCWD, os_to->c_str(), RENAME_NOREPLACE) == 0) return true;
  // A file system that cannot rename without replacing can still link, which never replaces either.
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(os_from->c_str(), os_to->c_str()) != 0) return false;
  unlink(os_from->c_str());
  return true;
}

bool IsSameFile(std::string_view first, std::string_view second) {
  const auto os_first = OsPath(first);
  const auto os_second = OsPath(second);
  struct stat a {
  }, b{};
  return os_first && os_second && stat(os_first->c_str(), &a) == 0 && stat(os_second->c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

File::File(File&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

File::~File() {
  Close();
}

File File::OpenSharedForReading(std::string_view path) {
  const auto os_path = OsPath(path);
  if (!os_path) return File();
  return File(OpenRegularLocked(AT_FDCWD, *os_path, O_RDONLY, LOCK_SH));
}

File File::OpenForReading(PathBelow path) {
  FileMetadata unused;
  return OpenForReading(path, unused);
}

File File::OpenForReading(PathBelow path, FileMetadata& metadata) {
  struct stat opened {};
  File file(InFolderBelow(path, -1, [&opened](int folder, const std::string& name) {
    return OpenRegular(folder, name, O_RDONLY, opened);
  }));
  if (file.IsOpen()) metadata = MetadataFromStatus(opened);
  return file;
}

File File::CreateExclusive(std::string_view path) {
  const auto os_path = OsPath(path);
  if (!os_path) return File();
  return File(CreatedForWriting(AT_FDCWD, *os_path));
}

File File::CreateExclusive(PathBelow path) {
  return File(InFolderBelow(path, -1, CreatedForWriting));
}

File File::CreateNew(PathBelow path) {
  return File(InFolderBelow(path, -1, CreatedNew));
}

File File::CreateNew(std::string_view path) {
  const auto os_path = OsPath(path);
  if (!os_path) return File();
  return File(CreatedNew(AT_FDCWD, *os_path));
}

File File::HoldExclusive(std::string_view path) {
  const auto os_path = OsPath(path);
  if (!os_path) return File();
  return File(OpenRegularLocked(AT_FDCWD, *os_path, O_RDONLY, LOCK_EX));
}

std::int64_t File::Read(std::span<char> buffer) {
  while (true) {
    const ssize_t count = read(descriptor_, buffer.data(), buffer.size());
    if (count >= 0 || errno != EINTR) return count;
  }
}

std::int64_t File::Write(std::span<const char> bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(descriptor_, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  return static_cast<std::int64_t>(written);
}

bool File::Seek(std::int64_t position) {
  return lseek(descriptor_, position, SEEK_SET) >= 0;
}

bool File::SeekForward(std::int64_t distance) {
  return lseek(descriptor_, distance, SEEK_CUR) >= 0;
}

std::int64_t File::CopyTo(File& target, std::int64_t count) {
  while (true) {
    const ssize_t moved = copy_file_range(descriptor_, nullptr, target.descriptor_, nullptr,
                                          static_cast<std::size_t>(count), 0);
    if (moved >= 0 || errno != EINTR) return moved;
  }
}

bool File::Flush() {
  return fsync(descriptor_) == 0;
}

// Only written pages can be dropped. Writing them out is all that is needed, not making them durable as
// fdatasync does, which costs a journal commit per new file: verifying a tree of many small files took
// four times as long with it.
bool File::DropCachedPages() {
  constexpr unsigned kWriteAndWait =
      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
  return sync_file_range(descriptor_, 0, 0, kWriteAndWait) == 0 &&
         posix_fadvise(descriptor_, 0, 0, POSIX_FADV_DONTNEED) == 0;
}

bool File::Close() {
  if (descriptor_ < 0) return true;
  // Never retry close on EINTR: the descriptor is gone either way.
  const bool closed = close(std::exchange(descriptor_, -1)) == 0;
  return closed;
}

}  // namespace copier
