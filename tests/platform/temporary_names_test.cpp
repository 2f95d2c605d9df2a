// The program's temporary names: of one whole form, so that no user's file is taken for one, and telling
// whether their writer still runs.
#include "platform/temporary_names.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace copier {
namespace {

// The name with its part `index` (0 boot, 1 process, 2 start time, 3 random digits) put in place.
std::string WithPart(const std::string& name, int index, const std::string& part) {
  const std::size_t prefix = std::string(".copier-unfinished-").size();
  std::size_t start = prefix;
  for (int i = 0; i < index; ++i)
    start = name.find('-', start) + 1;
  const std::size_t end = std::min(name.find('-', start), name.size());
  return name.substr(0, start) + part + name.substr(end);
}

// The id of a process that has ended: a child that exits at once.
std::string EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return std::to_string(child);
}

TEST(TemporaryNamesTest, OnlyTheWholeFormIsTheProgramsAndOnlyAGoneWriterOfThisBootIsProvablyGone) {
  const std::string own = TemporaryName();
  EXPECT_NE(own, TemporaryName()) << "a fresh name each time";
  const struct {
    const char* name;
    std::string text;
    bool is_temporary;
    bool writer_gone;
  } cases[] = {
      {"of this process", own, true, false},
      {"of a process that ended", WithPart(own, 1, EndedProcess()), true, true},
      {"of another process under this process's id", WithPart(own, 2, "1"), true, true},
      {"of another boot", WithPart(own, 0, std::string(32, 'a')), true, false},
      {"a user's notes", ".copier-unfinished-notes", false, false},
      {"one character more", own + "0", false, false},
      {"capital letters", WithPart(own, 3, "ABCDEF0123456789"), false, false},
      {"no start time", WithPart(own, 2, ""), false, false},
      {"a name in a longer one", "x" + own, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsTemporaryName(c.text), c.is_temporary) << c.name << ": " << c.text;
    EXPECT_EQ(WriterIsGone(c.text), c.writer_gone) << c.name << ": " << c.text;
  }
}

TEST(TemporaryNamesTest, LeftoversOfGoneWritersAreRemovedAndNothingElse) {
  const test::TempFolder temp;
  const std::string own = TemporaryName();
  const std::string gone = WithPart(own, 1, EndedProcess());
  for (const std::string& name : {own, gone, std::string(".copier-unfinished-notes")})
    temp.WriteFile(name, "x");
  temp.MakeFolder(WithPart(gone, 3, "0123456789abcdef"));
  NamedFolder folder = NamedFolder::Open(temp.Path());
  EXPECT_EQ(RemoveLeftoverTemporaries(folder.Folder()), std::vector<std::string>{gone});
  EXPECT_FALSE(std::filesystem::exists(temp.OsChild(gone)));
  EXPECT_TRUE(std::filesystem::exists(temp.OsChild(own))) << "its writer runs";
  EXPECT_TRUE(std::filesystem::exists(temp.OsChild(".copier-unfinished-notes")));
  EXPECT_TRUE(std::filesystem::is_directory(temp.OsChild(WithPart(gone, 3, "0123456789abcdef"))))
      << "only files";
}

}  // namespace
}  // namespace copier
