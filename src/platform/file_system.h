// Files and folders as the engine sees them: Windows-1251 paths with "\" separators and Windows attribute
// words, mapped onto the POSIX calls of this system.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace copier {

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

// The operating system's form of an engine path, or nothing when the path names what no real file can be:
// it holds the undefined byte 0x98 or (even escaped) a zero byte, or it is a Windows drive path. A relative path lies below the
// program's folder, never below whatever folder happens to be current.
std::optional<std::string> OsPath(std::string_view path);

// The entries of a folder whose names match `mask` ("*" for all), without "." and "..", in the name order
// of name_order.h; nothing when the folder cannot be read to its end.
std::optional<std::vector<FolderEntry>> ListFolder(std::string_view folder, std::string_view mask);

// The attribute word of the entry a path names itself (a symbolic link is not followed).
std::optional<FileAttributes> AttributesOf(std::string_view path);
// Whether the path leads to a folder that can be entered; a symbolic link to a folder counts, as a
// folder typed by the user may well be one.
bool CanEnterFolder(std::string_view path);

// A path below a folder that the user or a job file named. The folder itself may lie anywhere and be
// reached through links, but below it no symbolic link is followed and no ".." is taken, so that a job
// line can never reach outside its block's folders, not even through a link that already sits in a tree.
class FolderCache;

struct PathBelow {
  std::string_view folder;
  std::string_view relative;  // "\"-separated; empty components and "." are ignored
  // Where the folder the walk led to is kept for the next path, when given.
  FolderCache* cache = nullptr;
};

// The folder that the last path below a folder led to, kept open, so that the next file of the same
// folder is reached without walking down from the top again. A folder removed meanwhile is walked to
// afresh. The platform layer alone reads and fills it.
class FolderCache {
 public:
  FolderCache() = default;
  FolderCache(const FolderCache&) = delete;
  FolderCache& operator=(const FolderCache&) = delete;
  FolderCache(FolderCache&& other) noexcept;
  FolderCache& operator=(FolderCache&& other) noexcept;
  ~FolderCache() { Forget(); }

  // The open folder kept for the key, or -1.
  int Find(std::string_view key);
  // Keeps an open folder, which the cache closes when it keeps another or goes.
  void Keep(std::string key, int descriptor);
  void Forget();

 private:
  std::string key_;
  int descriptor_ = -1;
};

// The attribute word of the entry at a path below a folder, as `AttributesOf` gives it.
std::optional<FileAttributes> AttributesOf(PathBelow path);
// Whether the folder that holds the path's last component exists below the folder.
bool HoldingFolderExists(PathBelow path);

bool CreateFolder(std::string_view path);
// Creates every missing folder of `relative` below the folder, which must exist; true only when the last
// one was created by this call.
bool CreateFolderPathBelow(PathBelow path);
bool RemoveFolder(std::string_view path);  // only an empty folder
bool RemoveFolder(PathBelow path);
// A read-only file is protected from deletion, as its attribute word promises.
bool DeleteFile(std::string_view path);
// Below a folder only a regular file is deleted, never a link or anything else a job line might name.
bool DeleteFile(PathBelow path);
bool RenameFile(std::string_view from, std::string_view to);
// Gives a file a name that nothing has yet: false, with nothing changed, when the name is taken.
bool RenameToNewName(std::string_view from, std::string_view to);
// Whether two paths lead to one and the same file, however each is spelt or linked.
bool IsSameFile(std::string_view first, std::string_view second);

// An open regular file with the sharing the engine relies on, enforced with advisory locks so that two
// running copies of the program honour each other: readers share a file, a writer holds it alone. No open
// ever follows a symbolic link at the path or waits: a link, a folder, a FIFO or a device fails to open.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();

  // Opens for reading; fails while another holds the file exclusively.
  static File OpenForReading(std::string_view path);
  static File OpenForReading(PathBelow path);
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

  bool IsOpen() const { return descriptor_ >= 0; }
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
  // Makes the written data durable, before the source of a move may go.
  bool SyncData();
  // Reports the errors a delayed write can leave for the close.
  bool Close();

 private:
  explicit File(int descriptor) : descriptor_(descriptor) {}
  int descriptor_ = -1;
};

}  // namespace copier
