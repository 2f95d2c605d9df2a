// Windows paths: testing, creating, splitting and resolving them. The separator is "\"; the splitting
// routines accept "/" as well, so POSIX paths typed on this system work too.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace copier {

// The attribute words that count as a file and as a folder; every other word, whatever bit it adds,
// counts as neither.
bool InFileAttributeSets(FileAttributes attributes);
bool InFolderAttributeSets(FileAttributes attributes);

// Neither test looks at the process's current folder: a relative path names nothing (BelowProgramFolder
// places it first), and neither does a Windows drive path on this system.
bool IsFile(std::string_view path);
bool IsFile(PathBelow path);
bool IsFolder(std::string_view path);
// Creates every missing folder on the way; true only when the folder itself was created by this call. A
// Windows drive path is refused.
bool CreateFolderPath(std::string_view path);
// The same for a folder below another: the other, which the user named, is completed when it is missing,
// and the levels below it are made without following a link that sits there.
FolderCreation CreateFolderPath(PathBelow path);

struct PathParts {
  std::string folder;
  std::string base_name;
  std::string extension;
};
PathParts SplitPath(std::string_view path);
std::string FolderPart(std::string_view path);
std::string FileNamePart(std::string_view path);

// Where a folder typed into the window or a job file lies: a relative one in the program's folder,
// whatever folder is current. A state that a test built may name no program folder; a relative path
// then stays as it is and names nothing.
std::string BelowProgramFolder(std::string_view program_folder, std::string_view path);
// Resolves the leading "." and ".." segments of a path against the program's folder.
std::string ExpandDotPath(std::string_view program_folder, std::string_view path);
// Turns a path with a drive placeholder ("?:\...") or one relative to the program's folder into the path
// of an existing file, trying every drive letter once; the unchanged path when none holds it.
std::string ResolveDrivePath(std::string_view program_folder, std::string_view path);

}  // namespace copier
