// The file the program is writing under its final name, remembered so that a signal which ends the
// program at once does not leave it there half-written: a later run would take it for a finished copy.
#pragma once

#include <string_view>

namespace copier {

// Remembers the file at an engine path as being written; a path too long to remember is not.
void MarkUnfinishedFile(std::string_view path);
void ClearUnfinishedFile();
// Deletes the remembered file. Safe inside a signal handler, and meant for one that ends the program.
void DeleteUnfinishedFileFromSignal();

}  // namespace copier
