// Names that are legal on this system but that a job-list line or a Windows path cannot carry, and entries
// that are not regular files where a file is expected. None of them may make the engine read, write or
// delete anything but what the user would expect.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/paths.h"
#include "engine/scanner.h"
#include "job/job_list.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "support/scripted_window.h"
#include "support/temp_folder.h"

namespace copier {
namespace {

using test::ScriptedWindow;
using test::TempFolder;

constexpr std::string_view kOutsideText = "outside";

// A scanned tree below "tree", and a file beside it that nothing may touch.
class HostileTree {
 public:
  HostileTree() {
    temp.MakeFolder("tree");
    temp.WriteFile("outside.txt", kOutsideText);
  }

  // Creates a file below the tree under its raw operating-system name.
  void WriteRaw(const std::string& os_relative, std::string_view bytes) const {
    std::ofstream(Os(os_relative), std::ios::binary) << bytes;
  }
  std::filesystem::path Os(const std::string& os_relative) const {
    return temp.OsChild("tree") / os_relative;
  }
  std::string Tree() const { return temp.Child("tree"); }

  bool OutsideIntact() const {
    return std::filesystem::exists(temp.OsChild("outside.txt")) &&
           temp.ReadFile("outside.txt") == kOutsideText;
  }

  LineList Scan() {
    EngineState state;
    ScriptedWindow window;
    TickContext context;
    state.JobList = {SourceLine(Tree()), DestinationLine("/nowhere")};
    state.Driver.CurrentSourceFolder = Tree();
    context.BlockFirstLine = context.BlockEnd = context.InsertAt = 2;
    ScanFolder(state, window, context, Tree(), "*");
    LineList lines(state.JobList.begin() + 2, state.JobList.end());
    std::sort(lines.begin(), lines.end());  // the order within a folder is the file system's
    return lines;
  }

  TempFolder temp;
};

// Runs the platform calls in a child that an alarm ends, so that a call that waits for ever fails the
// test instead of hanging it.
testing::AssertionResult FinishesQuickly(const std::function<bool()>& calls) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(5);
    _exit(calls() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return testing::AssertionFailure() << "a call did not return";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return testing::AssertionFailure() << "a call succeeded";
  return testing::AssertionSuccess();
}

TEST(HostileNames, ScanListsOnlyWhatIsInsideAndNeverAliasesAnotherFile) {
  const struct {
    const char* name;
    std::function<void(HostileTree&)> make;
    LineList expected;
    // A path that an older version listed, with the undefined byte for what it could not spell: it must
    // name nothing, and the file behind it stays.
    std::string unopenable;
    std::string kept_os_name;
  } cases[] = {
      {"overlong '..' folder",
       [](HostileTree& t) {
         std::filesystem::create_directory(t.Os("\xC0\xAE\xC0\xAE"));
         t.WriteRaw("\xC0\xAE\xC0\xAE/inner.txt", "x");
       },
       {FolderLine(""), FolderLine("\\&#xDCC0;&#xDCAE;&#xDCC0;&#xDCAE;"),
        FileLine("\\&#xDCC0;&#xDCAE;&#xDCC0;&#xDCAE;\\inner.txt", "1 байт"_cpv, "")},
       "\\\x98\x98\x98\x98\\inner.txt",
       "\xC0\xAE\xC0\xAE/inner.txt"},
      {"overlong '/' in a file name",
       [](HostileTree& t) {
         std::filesystem::create_directory(t.Os("a"));
         t.WriteRaw("a/b", "real");
         t.WriteRaw(
             "a\xC0\xAF"
             "b",
             "hostile");
       },
       {FileLine("\\a&#xDCC0;&#xDCAF;b", "7 байт"_cpv, ""), FileLine("\\a\\b", "4 байта"_cpv, ""),
        FolderLine(""), FolderLine("\\a")},
       "\\a\x98\x98"
       "b",
       "a\xC0\xAF"
       "b"},
      {"quotes that would end the path and forge a verdict",
       [](HostileTree& t) { t.WriteRaw("x\" инфо=\"+", "q"); },
       {FileLine("\\x&#x22; инфо=&#x22;+"_cp, "1 байт"_cpv, ""), FolderLine("")},
       Cp1251FromUtf8("\\x\x98 инфо=\x98+"),
       "x\" инфо=\"+"},
      {"a folder named like a source line",
       [](HostileTree& t) {
         std::filesystem::create_directory(t.Os("<Исходная_папка x"));
         t.WriteRaw("<Исходная_папка x/f.txt", "1");
       },
       {FolderLine(""), FolderLine("\\&#x3C;Исходная_папка x"_cp),
        FileLine("\\&#x3C;Исходная_папка x\\f.txt"_cp, "1 байт"_cpv, "")},
       "",
       ""},
      {"a backslash that would alias another path",
       [](HostileTree& t) {
         std::filesystem::create_directory(t.Os("back"));
         t.WriteRaw("back/slash", "real");
         t.WriteRaw("back\\slash", "b");
       },
       {FileLine("\\back&#x5C;slash", "1 байт"_cpv, ""), FileLine("\\back\\slash", "4 байта"_cpv, ""),
        FolderLine(""), FolderLine("\\back")},
       "\\back\x98slash",
       "back\\slash"},
      {"line breaks in a name",
       [](HostileTree& t) {
         t.WriteRaw("cr\rname", "1");
         t.WriteRaw("lf\nname", "1");
       },
       {FileLine("\\cr&#x0D;name", "1 байт"_cpv, ""), FileLine("\\lf&#x0A;name", "1 байт"_cpv, ""),
        FolderLine("")},
       "\\lf\x98name",
       "lf\nname"},
      // Listed as links, to be made anew with their text, and never entered.
      {"symbolic links to outside",
       [](HostileTree& t) {
         std::filesystem::create_symlink("../outside.txt", t.Os("link.txt"));
         std::filesystem::create_directory_symlink("..", t.Os("up"));
       },
       {FileLine("\\link.txt", "0 байт"_cpv, ""), FileLine("\\up", "0 байт"_cpv, ""), FolderLine("")},
       "",
       ""},
  };
  for (const auto& c : cases) {
    HostileTree tree;
    c.make(tree);
    const LineList lines = tree.Scan();
    LineList expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected) << c.name;
    for (const std::string& line : lines) {
      EXPECT_FALSE(IsSourceLine(line) || IsDestinationLine(line)) << c.name;
      EXPECT_EQ(GetAttribute(line, kFileTag, kInfoAttribute), "") << c.name;
      EXPECT_EQ(GetAttribute(line, kFileTag, kPathAttribute).find(".."), std::string::npos) << c.name;
      if (!IsFileLine(line)) continue;
      // Each listed file leads to itself, never to another that its name would alias.
      File file = File::OpenSharedForReading(tree.Tree() + GetAttribute(line, kFileTag, kPathAttribute));
      // A link is listed as an entry of its own, never opened, and counts no bytes.
      if (!file.IsOpen()) {
        EXPECT_EQ(SizeOfFileLine(line), 0) << c.name << ": " << line;
        continue;
      }
      char bytes[16];
      EXPECT_EQ(file.Read(bytes), SizeOfFileLine(line)) << c.name << ": " << line;
    }
    if (!c.unopenable.empty()) {
      const std::string path = tree.Tree() + c.unopenable;
      EXPECT_FALSE(File::OpenSharedForReading(path).IsOpen()) << c.name;
      EXPECT_FALSE(File::CreateExclusive(path).IsOpen()) << c.name;
      EXPECT_FALSE(DeleteFile(path)) << c.name;
      EXPECT_TRUE(std::filesystem::exists(tree.Os(c.kept_os_name))) << c.name;
    }
    EXPECT_TRUE(tree.OutsideIntact()) << c.name;
  }
}

TEST(HostileNames, OnlyARegularFileOpensAndNothingWaits) {
  const struct {
    const char* name;
    std::function<void(HostileTree&)> make;
    std::string path;  // below the tree
  } cases[] = {
      {"a FIFO", [](HostileTree& t) { ASSERT_EQ(mkfifo(t.Os("pipe").c_str(), 0600), 0); }, "\\pipe"},
      {"a folder", [](HostileTree& t) { std::filesystem::create_directory(t.Os("sub")); }, "\\sub"},
      {"a symbolic link to a file outside",
       [](HostileTree& t) { std::filesystem::create_symlink("../outside.txt", t.Os("link")); }, "\\link"},
      {"a device",
       [](HostileTree& t) { ASSERT_EQ(mknod(t.Os("zero").c_str(), S_IFCHR | 0600, makedev(1, 5)), 0); },
       "\\zero"},
  };
  for (const auto& c : cases) {
    HostileTree tree;
    c.make(tree);
    const std::string path = tree.Tree() + c.path;
    EXPECT_FALSE(IsFile(path)) << c.name;
    EXPECT_TRUE(FinishesQuickly([&] {
      return !File::OpenSharedForReading(path).IsOpen() && !File::CreateExclusive(path).IsOpen() &&
             !File::HoldExclusive(path).IsOpen();
    })) << c.name;
    EXPECT_TRUE(tree.OutsideIntact()) << c.name;
  }
  HostileTree tree;
  ASSERT_EQ(mkfifo(tree.Os("open-pipe").c_str(), 0600), 0);
  // With a reader at the other end a FIFO opens for writing at once; it still is no file to write to.
  const int reader = open(tree.Os("open-pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(File::CreateExclusive(tree.Tree() + "\\open-pipe").IsOpen());
  close(reader);
}

TEST(HostileNames, AZeroByteInAJobPathNamesNothing) {
  HostileTree tree;
  tree.WriteRaw("keep.txt", "keep");
  const std::string path = tree.Tree() + std::string("\\keep.txt\0.bak", 13);
  EXPECT_FALSE(DeleteFile(path));
  EXPECT_FALSE(File::OpenSharedForReading(path).IsOpen());
  EXPECT_FALSE(File::CreateExclusive(path).IsOpen());
  EXPECT_EQ(tree.temp.ReadFile("tree\\keep.txt"), "keep");
}

}  // namespace
}  // namespace copier
