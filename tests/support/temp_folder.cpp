/*
 * Makes a unique folder under the system's temporary directory with mkdtemp and keeps two names
 * for it: the operating system's path for file calls and the Windows-1251 engine name. Child
 * builds engine names with "\", and OsChild passes them through OsPath to get the paths that
 * WriteFile, ReadFile and MakeFolder open. The destructor puts the saved current folder back
 * before removing anything.
 */
#include "support/temp_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/cp1251.h"
#include "platform/file_system.h"

namespace copier::test {

// The current folder is saved before anything else so that the destructor can always restore it.
TempFolder::TempFolder() : previous_current_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "copier-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, which is why it gets the string's own writable
  // buffer.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  os_path_ = pattern;
  path_ = Cp1251FromUtf8(pattern);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overloads report into `ignored` instead of throwing, so a failed step doesn't
  // stop the clean-up.
  std::filesystem::current_path(previous_current_, ignored);
  // Restore write access first, so that folders a test made read-only can be emptied.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(os_path_, ignored)) {
    // Symbolic links are skipped because permissions would otherwise change whatever they point
    // to.
    if (!entry.is_symlink()) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(os_path_, ignored);
}

std::string TempFolder::Child(std::string_view relative) const {
  // An empty name gives the folder itself, so no trailing separator appears; "a\b" gives Path() +
  // "\a\b".
  return relative.empty() ? path_ : path_ + "\\" + std::string(relative);
}

std::string TempFolder::TypedPath(std::string_view relative) const {
  std::string path = path_ + "/" + std::string(relative);
  // Every "\", including one inside path_, becomes "/": TypedPath("x\y") gives Path() + "/x/y".
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::filesystem::path TempFolder::OsChild(std::string_view relative) const {
  return std::filesystem::path(*OsPath(Child(relative)));
}

void TempFolder::WriteFile(std::string_view relative, std::string_view bytes) const {
  // Binary mode writes the bytes unchanged; a failed open or write shows up in the stream check
  // after the write.
  std::ofstream out(OsChild(relative), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write a test file");
}

std::string TempFolder::ReadFile(std::string_view relative) const {
  std::ifstream in(OsChild(relative), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read a test file");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TempFolder::MakeFolder(std::string_view relative) const {
  // Missing parent folders are made as well, and a folder that already exists is no error.
  std::filesystem::create_directories(OsChild(relative));
}

}  // namespace copier::test
