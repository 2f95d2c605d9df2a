// What a destination file system does with names, which differs by design between a local disk, a
// Windows drive through FUSE and a network share: how a finished copy gets its name without taking the
// place of another file, and whether two names that differ only in letter case are one. Each file system
// written to is asked once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "platform/file_system.h"

namespace copier {

// Best first; each later one where the earlier ones are refused.
enum class NamingWay {
  // Written unnamed (O_TMPFILE), then linked under the name, which fails when the name is taken.
  kUnnamed,
  // Written under a temporary name, renamed with RENAME_NOREPLACE.
  kRenameNoReplace,
  // Written under a temporary name, linked under the name (which fails when it is taken), the temporary
  // name removed.
  kLink,
  // Written under a temporary name, the name looked at, then renamed: a file another program makes under
  // the name between the look and the rename is replaced, the small race that cp and rsync live with.
  kLookThenRename,
};

struct FileSystemWays {
  NamingWay naming = NamingWay::kUnnamed;
  // "a.txt" and "A.TXT" name one file (FAT, exFAT, a share of such a disk).
  bool folds_case = false;
  // FUSE or a network file system: the calls go to a program or a server. A sync of the whole file system
  // may return before the data is where it goes, while a sync of the file itself, by its own descriptor,
  // says that its data arrived.
  bool passes_calls_on = false;
  // A symbolic link's own times can be set. Over sftp they are set on what the link points to, or fail
  // where that is missing.
  bool link_times_own = true;
  // The modification times it keeps are whole multiples of this many nanoseconds: 1 on ext4, 100 on NTFS,
  // a second on an sshfs share, two on FAT. A copy's time differs from its source's by less than this.
  // Nothing where no time could be set and looked at.
  std::optional<std::int64_t> time_step;
};

// Whether a call failed because this file system cannot do it at all, rather than for this file.
bool RefusedByFileSystem(int error);

// Gives a file opened with O_TMPFILE a name in the folder; fails when the name is taken.
bool LinkUnnamed(int file, int folder, const char* name);

// Gives an entry a new name that nothing has yet, by the best way the file system allows from `way` on:
// false, with EEXIST, when the name is taken (where the file system can do no better than a look before
// the rename, taken then). A way the file system refuses gives way to the next.
bool RenameWithoutReplacing(int from_folder, const char* from, int to_folder, const char* to,
                            NamingWay way = NamingWay::kRenameNoReplace);

// The ways of each file system written to, learnt by a probe with files of the program's own temporary
// names in the first folder written to there, and kept.
class FileSystemWaysCache {
 public:
  // The ways for a folder, probed when its file system is new. A probe that meets a failure of another
  // kind (no room, no right) learns nothing: the best way is tried, which meets that cause again.
  FileSystemWays Of(const HeldFolder& folder);

 private:
  std::map<std::uint64_t, FileSystemWays> by_device_;
  // The folder asked about last, so that the files of one folder cost no look at its device.
  std::shared_ptr<const FolderHandle> last_folder_;
  FileSystemWays last_ways_;
};

}  // namespace copier
