#include "platform/rename_move.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <optional>

#include "platform/replace_lock.h"

namespace copier {

RenameMove MoveByRename(const HeldFolder& from, PathBelow target, bool replace) {
  const HeldFolder to = HoldFolderOf(target);
  if (!from.IsOpen() || !to.IsOpen()) return RenameMove::Refused;
  const std::optional<File> replaced = replace ? LockReplaced(to.Descriptor(), to.Name()) : File();
  if (!replaced) return RenameMove::Refused;
  const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
  if (renameat2(from.Descriptor(), from.Name().c_str(), to.Descriptor(), to.Name().c_str(), flags) == 0) {
    return RenameMove::Moved;
  }
  return errno == EXDEV ? RenameMove::AcrossFileSystems : RenameMove::Refused;
}

}  // namespace copier
