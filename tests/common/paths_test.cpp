/*
 * Checks how the program splits backslash-style paths, tests real entries, and places relative
 * paths under the program folder on a POSIX system where drive-letter paths name nothing. Other
 * tests cover attribute combinations, creating folder chains, expanding dot paths and resolving
 * paths with a drive placeholder. Several tests move the current folder to show that lookups never
 * use it.
 */
#include "common/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/cp1251.h"
#include "support/temp_folder.h"

namespace copier {
namespace {

using test::TempFolder;
using std::string_view_literals::operator""sv;

// Both slashes separate. The folder drops the last separator, so "C:\b.txt" gives "C:" and a lone
// leading backslash an empty folder. The extension follows the last dot; FileNamePart drops
// trailing dots, so "abc.." has base "abc." but name "abc".
TEST(Paths, SplitFolderAndName) {
  const struct {
    std::string_view path, folder, base, extension, file_name;
  } cases[] = {
      {"C:\\a\\b.txt", "C:\\a", "b", "txt", "b.txt"},
      {"C:\\b.txt", "C:", "b", "txt", "b.txt"},
      {"C:\\a\\readme", "C:\\a", "readme", "", "readme"},
      {"C:\\a\\name.", "C:\\a", "name", "", "name"},
      {"C:\\a\\.cfg", "C:\\a", "", "cfg", ".cfg"},
      {"abc..", "", "abc.", "", "abc"},
      {"bare", "", "bare", "", "bare"},
      {"C:\\a.b\\c", "C:\\a.b", "c", "", "c"},
      {"/home/u/Фото.jpg"_cpv, "/home/u", "Фото"_cpv, "jpg", "Фото.jpg"_cpv},
      {"\\x.txt", "", "x", "txt", "x.txt"},
  };
  for (const auto& c : cases) {
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.folder, c.folder) << c.path;
    EXPECT_EQ(parts.base_name, c.base) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
    EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(FileNamePart(c.path), c.file_name) << c.path;
  }
}

TEST(Paths, IsFileAndIsFolderOnRealEntries) {
  TempFolder temp;
  temp.WriteFile("b.txt", "x");
  temp.WriteFile("Фото.jpg"_cpv, "x");
  temp.MakeFolder("sub");
  std::filesystem::create_symlink(temp.OsChild("b.txt"), temp.OsChild("link"));

  const std::filesystem::path current = std::filesystem::current_path();
  EXPECT_TRUE(IsFile(temp.Child("b.txt")));
  EXPECT_TRUE(IsFile(temp.Child("Фото.jpg"_cpv)));
  EXPECT_FALSE(IsFile(temp.Child("B.TXT"))) << "names compare exactly on this system";
  EXPECT_FALSE(IsFile(temp.Child("sub")));
  EXPECT_FALSE(IsFile(temp.Child("link"))) << "a symbolic link is not a file for the program";
  EXPECT_FALSE(IsFile(temp.Child("*.txt")));
  // A folder that does not exist on the way gives false, not an error.
  EXPECT_FALSE(IsFile(temp.Child("missing\\b.txt")));

  EXPECT_TRUE(IsFolder(temp.Child("sub")));
  EXPECT_FALSE(IsFolder(temp.Child("b.txt")));
  EXPECT_FALSE(IsFolder(temp.Child("missing")));
  // An empty path is no folder.
  EXPECT_FALSE(IsFolder(""));
  EXPECT_EQ(std::filesystem::current_path(), current) << "a test must not move the current folder";
}

TEST(Paths, RelativePathsLieInTheProgramFolderWhateverFolderIsCurrent) {
  TempFolder temp;
  temp.MakeFolder("program\\Фото"_cpv);
  temp.WriteFile("program\\Фото\\a.txt"_cpv, "x");
  const std::string program = temp.Child("program");
  // The current folder now holds an a.txt of its own, so a lookup that used it would find the bare
  // name.
  std::filesystem::current_path(temp.OsChild("program\\Фото"_cpv));
  EXPECT_TRUE(IsFolder(BelowProgramFolder(program, "Фото"_cpv)));
  EXPECT_TRUE(IsFile(BelowProgramFolder(program, "Фото\\a.txt"_cpv)));
  EXPECT_FALSE(IsFile("a.txt")) << "the current folder plays no part";
  // Relative levels are created below the program folder, not below the current one.
  EXPECT_TRUE(CreateFolderPath(BelowProgramFolder(program, "new\\deep")));
  EXPECT_TRUE(std::filesystem::is_directory(temp.OsChild("program\\new\\deep")));
}

// A path is joined with a backslash unless it starts with a slash or a backslash; ".." is kept as
// written, not resolved.
TEST(Paths, OnlyARelativePathIsPlacedInTheProgramFolder) {
  const struct {
    std::string_view program_folder, path, expected;
  } cases[] = {
      {"/opt/p", "Фото"_cpv, "/opt/p\\Фото"_cpv},
      {"/opt/p", "..\\x", "/opt/p\\..\\x"},
      {"/opt/p", "/home/u", "/home/u"},
      {"/opt/p", "\\home\\u", "\\home\\u"},
      {"/opt/p", "D:\\Архив"_cpv, "D:\\Архив"_cpv},  // a drive path names nothing, wherever it is put
      {"", "Фото"_cpv, "Фото"_cpv},                  // without a program folder it names nothing either
  };
  for (const auto& c : cases)
    EXPECT_EQ(BelowProgramFolder(c.program_folder, c.path), c.expected) << c.path;
}

TEST(Paths, WindowsDrivePathsNameNothing) {
  TempFolder temp;
  // The current folder is the empty temporary folder, where a drive name taken as a plain name
  // would be found or created.
  std::filesystem::current_path(temp.OsChild(""));
  for (const std::string_view path : {"D:"sv, "D:\\"sv, "d:\\Архив"_cpv, "D:/x"sv}) {
    EXPECT_FALSE(IsFolder(BelowProgramFolder(temp.Path(), path))) << path;
    EXPECT_FALSE(IsFile(BelowProgramFolder(temp.Path(), std::string(path) + "\\a.txt"))) << path;
  }
  // Creating a drive path fails instead of making a folder with that name.
  EXPECT_FALSE(CreateFolderPath(BelowProgramFolder(temp.Path(), "D:\\Архив\\2010"_cp)));
  EXPECT_TRUE(std::filesystem::is_empty(temp.OsChild(""))) << "no folder named D: may appear anywhere";
}

// A value is judged as a whole combination, not bit by bit: 0x4020 holds the accepted 0x20 and is
// still refused.
TEST(Paths, AttributeSetsDecideWhatCounts) {
  EXPECT_TRUE(InFileAttributeSets(0x20));
  EXPECT_TRUE(InFileAttributeSets(0x2822));
  EXPECT_FALSE(InFileAttributeSets(0x4020)) << "archive and encrypted";
  EXPECT_FALSE(InFileAttributeSets(0x420)) << "a reparse point";
  EXPECT_FALSE(InFileAttributeSets(0x10));
  EXPECT_TRUE(InFolderAttributeSets(0x12));
  EXPECT_FALSE(InFolderAttributeSets(0x17)) << "read-only, hidden and system at once";
}

// CreateFolderPath reports true only when this call made the last level.
TEST(Paths, CreateFolderPathMakesEveryMissingLevel) {
  TempFolder temp;
  temp.MakeFolder("x");
  const std::string deep = temp.Child("x\\y\\z");
  EXPECT_TRUE(CreateFolderPath(deep));
  EXPECT_TRUE(std::filesystem::is_directory(temp.OsChild("x\\y\\z")));
  EXPECT_FALSE(CreateFolderPath(deep)) << "an existing folder was not created by this call";
  // Slashes and backslashes may be mixed within one path.
  EXPECT_TRUE(CreateFolderPath(temp.Child("p/q\\r")));
  EXPECT_TRUE(std::filesystem::is_directory(temp.OsChild("p/q/r")));
}

// Dots resolve against the program folder, one level up for each "..", so "..\..\x" becomes
// "C:\x". A trailing separator is dropped, both slashes separate, and an empty path stays empty.
TEST(Paths, ExpandDotPath) {
  const std::string_view program_folder = "C:\\Prog\\Bin";
  const struct {
    std::string_view path, expected;
  } cases[] = {
      {"", ""},
      {".\\Data\\", "C:\\Prog\\Bin\\Data"},
      {"..\\Data", "C:\\Prog\\Data"},
      {"..\\..\\x", "C:\\x"},
      {".\\..\\x", "C:\\Prog\\x"},
      {".", "C:\\Prog\\Bin"},  // a dot segment alone is the base itself
      {"..", "C:\\Prog"},
      {"..\\", "C:\\Prog"},
      {".\\", "C:\\Prog\\Bin"},
      {"./Logs", "C:\\Prog\\Bin\\Logs"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExpandDotPath(program_folder, c.path), c.expected) << c.path;
}

TEST(Paths, ResolveDrivePath) {
  TempFolder temp;
  const std::string program_folder = temp.Path();
  temp.MakeFolder("Media");
  temp.WriteFile("Media\\notify.wav", "RIFF");
  // The program's folder is a POSIX path, joined with "/" to what follows the dots.
  const std::string sound = temp.Path() + "/Media\\notify.wav";
  // A leading ".\" and a lone leading backslash both put the rest after the program folder.
  EXPECT_EQ(ResolveDrivePath(program_folder, ".\\Media\\notify.wav"), sound);
  EXPECT_EQ(ResolveDrivePath(program_folder, "\\Media\\notify.wav"), sound);
  // Drive letters do not exist here, so every letter is tried once and the input comes back.
  EXPECT_EQ(ResolveDrivePath(program_folder, "?:\\WINDOWS\\Media\\notify.wav"),
            "?:\\WINDOWS\\Media\\notify.wav");
  // A relative path without dots comes back as it is.
  EXPECT_EQ(ResolveDrivePath(program_folder, "relative.wav"), "relative.wav");
  // A folder named "E:" is no drive: drive paths name nothing on this system.
  temp.MakeFolder("E:\\WINDOWS");
  temp.WriteFile("E:\\WINDOWS\\ding.wav", "RIFF");
  // The current folder now holds that "E:" folder, and the lookup still finds nothing.
  std::filesystem::current_path(temp.OsChild(""));
  EXPECT_EQ(ResolveDrivePath(program_folder, "?:\\WINDOWS\\ding.wav"), "?:\\WINDOWS\\ding.wav");
}

}  // namespace
}  // namespace copier
