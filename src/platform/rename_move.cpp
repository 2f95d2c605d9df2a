/*
 * Moves an entry by one rename, first locking any regular file it would replace, and sorts a
 * failure into crossing file systems or a refusal.
 */
#include "platform/rename_move.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <optional>

#include "platform/file_system_ways.h"
#include "platform/replace_lock.h"

namespace copier {

RenameMove MoveByRename(const HeldFolder& from, PathBelow target, bool replace) {
  const HeldFolder to = HoldFolderOf(target);
  if (!from.IsOpen() || !to.IsOpen()) return RenameMove::Refused;
  // The lock is taken before the rename and kept in `replaced` across it; without `replace` an
  // unopened File passes the check.
  const std::optional<File> replaced = replace ? LockReplaced(to.Descriptor(), to.Name()) : File();
  if (!replaced) return RenameMove::Refused;
  const bool renamed =
      replace ? renameat(from.Descriptor(), from.Name().c_str(), to.Descriptor(), to.Name().c_str()) == 0
              : RenameWithoutReplacing(from.Descriptor(), from.Name().c_str(), to.Descriptor(), to.Name().c_str());
  if (renamed) return RenameMove::Moved;
  return errno == EXDEV ? RenameMove::AcrossFileSystems : RenameMove::Refused;
}

}  // namespace copier
