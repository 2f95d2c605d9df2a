// A fresh folder per test, removed with everything in it when the test ends, pass or fail. The process's
// current folder, which the path tests move, is put back as well.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace copier::test {

class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  // The folder as the engine names it: Windows-1251, without a trailing separator.
  const std::string& Path() const { return path_; }
  // The engine path of a name below the folder (Windows-1251, "\"-separated).
  std::string Child(std::string_view relative) const;
  // A folder below this one as a user types it on this system: Windows-1251, "/"-separated, as "\" on
  // this system belongs to a name.
  std::string TypedPath(std::string_view relative) const;
  // The operating system's path of a Windows-1251 relative name.
  std::filesystem::path OsChild(std::string_view relative) const;

  void WriteFile(std::string_view relative, std::string_view bytes) const;
  std::string ReadFile(std::string_view relative) const;
  void MakeFolder(std::string_view relative) const;

 private:
  std::filesystem::path os_path_;
  std::string path_;
  std::filesystem::path previous_current_;
};

}  // namespace copier::test
