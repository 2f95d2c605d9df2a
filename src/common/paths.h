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

// Neither test changes the process's current folder: relative paths name files below the program's folder
// whatever folder is current. A Windows drive path names nothing on this system.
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

std::string ProgramFolder();
// Resolves the leading "." and ".." segments of a path against the program's folder.
std::string ExpandDotPath(std::string_view path);
// Turns a path with a drive placeholder ("?:\...") or one relative to the program's folder into the path
// of an existing file, trying every drive letter once; the unchanged path when none holds it.
std::string ResolveDrivePath(std::string_view path);

}  // namespace copier
