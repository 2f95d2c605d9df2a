// Files and folders as the engine sees them: Windows-1251 paths with "\" separators and Windows attribute
// words, mapped onto the POSIX calls of this system.
#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace copier {

struct FileMetadata;

using FileAttributes = std::uint32_t;

inline constexpr FileAttributes kAttributeReadOnly = 0x1;
inline constexpr FileAttributes kAttributeHidden = 0x2;
inline constexpr FileAttributes kAttributeDirectory = 0x10;
inline constexpr FileAttributes kAttributeArchive = 0x20;
inline constexpr FileAttributes kAttributeDevice = 0x40;
inline constexpr FileAttributes kAttributeReparsePoint = 0x400;

struct FolderEntry {
  // Windows-1251, with the escapes of name_escape.h for what the code page cannot spell or a job line
  // cannot carry.
  std::string name;
  std::int64_t size = 0;
  FileAttributes attributes = 0;
};

// Whether a path starts like a Windows drive path ("D:" alone, or "D:\..."); on this system it names
// nothing.
bool IsDrivePath(std::string_view path);
// Whether a path names its place whatever folder it is taken against: it starts with a separator or is a
// drive path.
bool IsAbsolutePath(std::string_view path);

// The operating system's form of an engine path, or nothing when the path names what no real file can be:
// it holds the undefined byte 0x98 or (even escaped) a zero byte, or it is a Windows drive path. A relative
// path names nothing either: it lies in the program's folder, which only the caller knows, and never in
// whatever folder happens to be current.
std::optional<std::string> OsPath(std::string_view path);

// How a folder creation went: a folder that another program made meanwhile is as good as one made here.
enum class FolderCreation { Created, Existed, Failed };
// How a folder removal went: a folder already gone, as after a move run before, is as good as one removed
// here. After a failure errno holds the reason.
enum class FolderRemoval { Removed, Gone, Failed };

// An open folder, one owner. Walks go from one to the next by name, one level at a time, so that neither
// a symbolic link below the walk's start nor the length of the whole path matters.
class FolderHandle {
 public:
  FolderHandle() = default;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&& other) noexcept;
  ~FolderHandle();

  bool IsOpen() const { return descriptor_ >= 0; }
  // The open failed because nothing had the name: a folder removed since it was listed.
  bool WasMissing() const { return missing_; }
  // The sub-folder of one engine name; a symbolic link there is refused, not followed.
  FolderHandle Enter(std::string_view name) const;
  // For the platform layer alone: takes over a descriptor, gives it up, shows it.
  explicit FolderHandle(int descriptor)
      : descriptor_(descriptor), missing_(descriptor < 0 && errno == ENOENT) {}
  int Release();
  int Descriptor() const { return descriptor_; }

 private:
  int descriptor_ = -1;
  bool missing_ = false;
};

// A folder that the user or a job file named, opened once when an operation starts: every later open,
// create, delete and walk below it starts from this descriptor, so a folder swapped for a link during the
// run never redirects anything. Links on the way to it are followed, as the user named them. A folder
// missing at the start (a destination the transfer creates) is held as the deepest folder of its path
// that exists, and the rest is made below that one without following a link.
class NamedFolder {
 public:
  NamedFolder() = default;
  static NamedFolder Open(std::string_view path);

  bool Exists() const { return folder_ != nullptr && folder_->IsOpen(); }
  // Nothing had the name at the start, which a later creation may mend.
  bool IsMissing() const { return !Exists() && holder_.IsOpen(); }
  // The path leads through or to something that is no folder, so no folder can ever be made there.
  bool NamesNonFolder() const { return error_ == ENOTDIR; }
  // Why it could not be opened, as errno tells it.
  int OpenError() const { return error_; }
  const FolderHandle& Folder() const;
  // For the platform layer alone: the folder, for what must keep it open beyond a call.
  const std::shared_ptr<const FolderHandle>& SharedFolder() const { return folder_; }
  // A key that tells this folder from every other for as long as it is open.
  const std::string& Identity() const { return identity_; }

  // Makes the levels that were missing at the start.
  FolderCreation CreateMissing();
  // Whether this folder, or the deepest existing folder of its path when it is missing, is `other` or
  // lies below it, however either was spelt.
  bool LiesWithin(const NamedFolder& other) const;
  // Removes the folder itself when it is empty and its name in its parent still names it.
  FolderRemoval RemoveIfEmpty() const;

 private:
  void Identify();

  std::shared_ptr<const FolderHandle> folder_;
  FolderHandle holder_;               // its parent, or the deepest existing folder above a missing one
  std::vector<std::string> missing_;  // the operating system's names from holder_ down to the folder
  std::string name_;                  // its name in holder_, when it existed at the start
  std::string identity_;
  int error_ = EINVAL;  // an empty path names no folder
};

// The entries of a folder whose names match `mask` ("*" for all), without "." and "..", in the name order
// of name_order.h; nothing when the folder cannot be read to its end.
std::optional<std::vector<FolderEntry>> ListFolder(const FolderHandle& folder, std::string_view mask);
std::optional<std::vector<FolderEntry>> ListFolder(std::string_view folder, std::string_view mask);

// The attribute word of the entry a path names itself (a symbolic link is not followed).
std::optional<FileAttributes> AttributesOf(std::string_view path);
// Whether the path leads to a folder that can be entered; a symbolic link to a folder counts, as a
// folder typed by the user may well be one.
bool CanEnterFolder(std::string_view path);

// A path below a folder that the user or a job file named. Below it no symbolic link is followed and no
// ".." is taken, so that a job line can never reach outside its block's folders, not even through a link
// that already sits in a tree.
class FolderCache;

struct PathBelow {
  NamedFolder& folder;
  std::string_view relative;  // "\"-separated; empty components and "." are ignored
  // Where the folder the walk led to is kept for the next path, when given.
  FolderCache* cache = nullptr;
};

// The folder that the last path below a folder led to, kept open, so that the next file of the same
// folder is reached without walking down from the top again. A folder removed meanwhile is walked to
// afresh. The platform layer alone reads and fills it.
class FolderCache {
 public:
  // The open folder kept for the key, or none.
  std::shared_ptr<const FolderHandle> Find(std::string_view key) const;
  // The same by the spelling of the path that led to it below the folder of that identity: a path
  // spelt alike needs no conversion and no split to be found.
  std::shared_ptr<const FolderHandle> FindSpelt(std::string_view identity, std::string_view spelling) const;
  // Keeps an open folder for as long as the cache keeps no other and anything else still holds it.
  void Keep(std::string key, std::string identity, std::string spelling,
            std::shared_ptr<const FolderHandle> folder);
  void Forget();

 private:
  std::string key_;
  std::string identity_;
  std::string spelling_;
  std::shared_ptr<const FolderHandle> folder_;
};

// The folder that holds a path's last component, open for the platform layer's calls relative to it, and
// that component's name as the system spells it. The folder is shared with the cache it was found in: a
// file being written there keeps it open, and a copy of its descriptor for every file would cost two
// system calls each.
class HeldFolder {
 public:
  HeldFolder() = default;
  HeldFolder(std::shared_ptr<const FolderHandle> folder, std::string name)
      : folder_(std::move(folder)), name_(std::move(name)) {}

  bool IsOpen() const { return folder_ != nullptr && folder_->IsOpen(); }
  int Descriptor() const { return IsOpen() ? folder_->Descriptor() : -1; }
  const std::string& Name() const { return name_; }
  // The folder itself, for what must know it again without a look at it.
  const std::shared_ptr<const FolderHandle>& Folder() const { return folder_; }

 private:
  std::shared_ptr<const FolderHandle> folder_;
  std::string name_;
};

// Reached as every other call below a folder reaches it; not open when the folder is not there.
HeldFolder HoldFolderOf(PathBelow path);

// The attribute word of the entry at a path below a folder, as `AttributesOf` gives it.
std::optional<FileAttributes> AttributesOf(PathBelow path);
// What tells that two files hold the same without reading either: the size and the modification time.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modified_seconds = 0;      // since the epoch
  std::int64_t modified_nanoseconds = 0;  // within the second
};
// Of a regular file at a path below a folder (a link is not followed); nothing for anything else.
std::optional<FileStamp> StampOf(PathBelow path);

// What a path below a folder finds: whether the folder that would hold its last component exists, and
// the attribute word of the entry that has that name, as `AttributesOf` gives it, when one has.
struct PlaceBelow {
  bool folder_exists = false;
  std::optional<FileAttributes> entry;
};
PlaceBelow LookUp(PathBelow path);

bool CreateFolder(std::string_view path);
// Creates every missing folder of `relative` below the folder, which must exist. A level that exists
// already, also one made meanwhile by another program, is entered, unless it is a link.
FolderCreation CreateFolderPathBelow(PathBelow path);
bool RemoveFolder(std::string_view path);  // only an empty folder
FolderRemoval RemoveFolder(PathBelow path);
// A read-only file is protected from deletion, as its attribute word promises.
bool DeleteFile(std::string_view path);
// Below a folder only a regular file is deleted, never a link or anything else a job line might name.
bool DeleteFile(PathBelow path);
// How the deletion of a moved file's source went.
enum class SourceDeletion {
  Deleted,
  Changed,  // the name holds another file now, or the file was changed since it was copied
  Failed,   // errno holds the reason
};
// Deletes the entry at a path below a folder (a regular file, or a link, FIFO or device node itself) only
// while it is the file `copied` describes, unchanged: a move deletes a source well after it copied it, and
// meanwhile a program may have saved a new version under the name or written into the file. A read-only
// file stays, as with DeleteFile.
SourceDeletion DeleteIfUnchanged(PathBelow path, const FileMetadata& copied);
bool RenameFile(std::string_view from, std::string_view to);
// Gives a file a name that nothing has yet: false, with nothing changed, when the name is taken.
bool RenameToNewName(std::string_view from, std::string_view to);
// Whether two paths lead to one and the same file, however each is spelt or linked.
bool IsSameFile(std::string_view first, std::string_view second);

// An open regular file. The program's own files are shared as its text files promise, enforced with
// advisory locks so that two running copies of the program honour each other: readers share such a file,
// a writer holds it alone. A file the program copies is read as `cp` reads it, never locked. No open ever
// follows a symbolic link at the path or waits: a link, a folder, a FIFO or a device fails to open.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();

  // Opens one of the program's own files for reading, sharing it with other readers; fails while a writer
  // holds it exclusively, as another running copy of the program does while it saves the file.
  static File OpenSharedForReading(std::string_view path);
  // Opens a file to copy for reading, shared with every other reader and writer and never locked: a file
  // that another program holds under its own lock is read all the same, and nothing that program locks
  // meanwhile waits for this one.
  static File OpenForReading(PathBelow path);
  // The same, telling what the file was at the open, which the open looks at anyway.
  static File OpenForReading(PathBelow path, FileMetadata& metadata);
  // Creates the file, or empties an existing one, for writing; fails while anyone else holds it open, or
  // when the existing file is read-only. Nothing is emptied when the create fails.
  static File CreateExclusive(std::string_view path);
  static File CreateExclusive(PathBelow path);
  // Creates a new file for writing, held exclusively; fails when anything already has the name, so an
  // existing file is never emptied by it.
  static File CreateNew(PathBelow path);
  static File CreateNew(std::string_view path);
  // Holds an existing file exclusively without changing it; fails while anyone else holds it open.
  static File HoldExclusive(std::string_view path);

  // Takes over a descriptor that the platform layer opened elsewhere.
  static File Adopt(int descriptor) { return File(descriptor); }

  bool IsOpen() const { return descriptor_ >= 0; }
  // For the platform layer's other calls on the same open file.
  int Descriptor() const { return descriptor_; }
  // Bytes read, 0 at the end of the file, -1 on a read error.
  std::int64_t Read(std::span<char> buffer);
  // Bytes written: fewer than given only when the write failed.
  std::int64_t Write(std::span<const char> bytes);
  // Moves up to `count` bytes from this file's position to the target's inside the kernel, advancing
  // both: the bytes moved, 0 when the kernel moved none (at the end, or refusing the pair of files), -1 on
  // a failure, after which neither position has moved.
  std::int64_t CopyTo(File& target, std::int64_t count);
  bool Seek(std::int64_t position);
  bool SeekForward(std::int64_t distance);
  // Makes what was written durable before the file is put in place of another.
  bool Flush();
  // Writes out what waits to be written and drops the file's pages from the system's cache, so that the
  // next read of it comes from the disk.
  bool DropCachedPages();
  // Reports the errors a delayed write can leave for the close.
  bool Close();

 private:
  explicit File(int descriptor) : descriptor_(descriptor) {}
  int descriptor_ = -1;
};

}  // namespace copier
