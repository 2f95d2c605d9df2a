// A move within one file system: the file itself takes its new name, and not a byte is copied.
#pragma once

#include "platform/file_system.h"

namespace copier {

enum class RenameMove {
  Moved,
  // The target lies on another file system, as every target of the same pair of file systems will.
  AcrossFileSystems,
  Refused,  // for a reason of this file or this name, with the system's reason in errno
};

// Gives the source, held as its look found it, the target's name in one rename; the target is reached as
// every other call below its folder reaches it. Without `replace` only when nothing has the name; with it in
// place of what has it, unless another run holds the old file's lock.
RenameMove MoveByRename(const HeldFolder& source, PathBelow target, bool replace);

}  // namespace copier
