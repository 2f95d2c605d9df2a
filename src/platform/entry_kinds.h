// Entries that are not regular files: symbolic links, FIFOs, device nodes and sockets, made again at a
// target as `cp -a` makes them, never opened, never followed; and more names for one file (hard links).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/extended_attributes.h"
#include "platform/file_metadata.h"
#include "platform/file_system.h"

namespace copier {

enum class EntryKind { Missing, RegularFile, Folder, SymbolicLink, Fifo, Device, Socket };

// Of the entry itself: a symbolic link is not followed.
EntryKind KindOf(PathBelow path);

struct SpecialPlacement {
  bool placed = false;
  // What the target file system refused by design: the entry itself (then it is not placed), or some of
  // what travels with it.
  NotKept not_kept;
  // The source's extended attributes that the new entry lacks.
  std::vector<RefusedAttribute> missing_attributes;
};

// Makes at the target what the source is, without reading it: a symbolic link with the same text, a FIFO,
// a socket node, or (as root) a device node of the same numbers, with the source's mode, owner, times and
// extended attributes. Without `replace` this fails when the target's name is taken; with it one rename
// puts the new entry in place of the old. A regular file or a folder is never made here. Where
// `link_metadata` is false, a link gets no times and owner of its own, which the file system would give
// what it points to.
SpecialPlacement RecreateSpecial(PathBelow source, PathBelow target, bool replace, bool link_metadata);

// The text of a symbolic link; nothing for anything else.
std::optional<std::string> LinkTextOf(PathBelow path);

// Removes a link, FIFO, device node or socket itself; never a regular file or a folder.
bool DeleteSpecial(PathBelow path);

// Gives the file at `existing` the target's name as well; the same rules for a taken name.
bool LinkExisting(PathBelow existing, PathBelow target, bool replace);

}  // namespace copier
