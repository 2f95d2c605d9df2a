// The names this program gives a file for the moment it is written, where the file system cannot hold it
// unnamed: hidden, of one fixed form that no user's file is taken for, and telling who wrote it, so that a
// later run can tell a leftover of a killed run from a file another run is still writing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace copier {

// ".copier-unfinished-" + this boot's id (32 hex digits) + "-" + the writer's process id + "-" + its start
// time (clock ticks since boot) + "-" + 16 random hex digits: unlike any other run's, even of the same
// process.
std::string TemporaryName();

// Whether a name (the system's or the engine's, which agree for such a name) has that whole form; a name
// that merely starts like one is a user's.
bool IsTemporaryName(std::string_view name);

// Whether the process that wrote a file of that name is provably gone: the name is of this boot and no
// process of its id and start time runs. A name of another boot or machine proves nothing.
bool WriterIsGone(std::string_view name);

// Removes the files of the folder that have that form and whose writer is gone; their names, as the
// system spells them.
std::vector<std::string> RemoveLeftoverTemporaries(const FolderHandle& folder);

}  // namespace copier
