// Another copy of the program that reads or writes a file holds its lock (file_system.h); a file is not
// put in place of one that such a copy is working on.
#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"

namespace copier {

// The entry of that name in the folder, held with its exclusive lock for as long as the returned file is
// open, so that the rename which replaces it cannot take it from under another run. An unopened file when
// there is nothing to lock: no entry, or one that is not a regular file (a link is replaced, never
// followed). Nothing, with the system's reason in errno, when the lock is held elsewhere.
std::optional<File> LockReplaced(int folder, const std::string& name);

}  // namespace copier
