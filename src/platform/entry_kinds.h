// Entries that are not regular files: symbolic links, FIFOs, device nodes and sockets, made again at a
// target as `cp -a` makes them, never opened, never followed; and more names for one file (hard links).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/extended_attributes.h"
#include "platform/file_system.h"

namespace copier {

enum class EntryKind { Missing, RegularFile, Folder, SymbolicLink, Fifo, Device, Socket };

// Of the entry itself: a symbolic link is not followed.
EntryKind KindOf(PathBelow path);

// Makes at the target what the source is, without reading it: a symbolic link with the same text, a FIFO,
// a socket node, or (as root) a device node of the same numbers, with the source's mode, owner and times.
// Without `replace` this fails when the target's name is taken; with it one rename puts the new entry in
// place of the old. A regular file or a folder is never made here. `missing` gets the source's extended
// attributes that the new entry lacks.
bool RecreateSpecial(PathBelow source, PathBelow target, bool replace,
                     std::vector<RefusedAttribute>& missing);

// The text of a symbolic link; nothing for anything else.
std::optional<std::string> LinkTextOf(PathBelow path);

// Removes a link, FIFO, device node or socket itself; never a regular file or a folder.
bool DeleteSpecial(PathBelow path);

// Gives the file at `existing` the target's name as well; the same rules for a taken name.
bool LinkExisting(PathBelow existing, PathBelow target, bool replace);

}  // namespace copier
