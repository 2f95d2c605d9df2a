// A finished copy gets its name on every file system, by the best way that file system allows: the
// fault library refuses the better ways as FUSE file systems, network shares and FAT drives do.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system_ways.h"
#include "platform/unfinished_file.h"
#include "support/fault_injection.h"
#include "support/temp_folder.h"

namespace copier {
namespace {

using test::FaultInjection;
using test::Faults;

// Lists every entry directly in the temporary folder, hidden ones too, and sorts them so the
// result compares equal to a fixed vector whatever order the directory returns.
std::vector<std::string> NamesIn(const test::TempFolder& temp) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp.OsChild("")))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// True only when the file is open and its data accepted every byte; a file that failed to open or
// a short write both count as false.
bool Written(UnfinishedFile& file, std::string_view bytes) {
  return file.IsOpen() && file.Data().Write(bytes) == static_cast<std::int64_t>(bytes.size());
}

// Each case refuses one more naming way than the case before it, so the cache should settle on the
// next way down the list.
TEST(NamingWaysTest, EachWayNamesAWholeCopyAndNeverReplacesATakenName) {
  const struct {
    const char* name;
    Faults faults;
    NamingWay way;
    std::vector<std::string> refusals;  // each once, by the probe, never again for a file
  } cases[] = {
      {"unnamed", Faults({}), NamingWay::kUnnamed, {}},
      {"rename without replacing", Faults({}).RefuseTmpfile(), NamingWay::kRenameNoReplace, {"tmpfile"}},
      {"link", Faults({}).RefuseTmpfile().RefuseRenameNoReplace(), NamingWay::kLink, {"noreplace", "tmpfile"}},
      {"look, then rename",
       Faults({}).RefuseTmpfile().RefuseRenameNoReplace().RefuseLink(),
       NamingWay::kLookThenRename,
       {"nolink", "noreplace", "tmpfile"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::TempFolder temp;
    temp.MakeFolder("sub");
    NamedFolder folder = NamedFolder::Open(temp.Path());
    const FaultInjection faults(c.faults);
    FileSystemWaysCache ways;
    const timespec long_ago[2] = {{1000, 0}, {1000, 0}};
    // The folder's times are set far in the past so the stat after the probe can show whether the
    // probe created or removed anything inside it.
    ASSERT_EQ(utimensat(AT_FDCWD, temp.OsChild("").c_str(), long_ago, 0), 0);
    // The refusals expected for each case are the ones the probe meets here; later calls on the
    // same folder should not meet them again.
    EXPECT_EQ(ways.Of(HoldFolderOf({folder, "a.txt"})).naming, c.way);
    struct stat probed {};
    ASSERT_EQ(stat(temp.OsChild("").c_str(), &probed), 0);
    EXPECT_EQ(probed.st_mtim.tv_sec, 1000) << "the probe leaves the folder as it was";
    EXPECT_FALSE(ways.Of(HoldFolderOf({folder, "a.txt"})).folds_case);
    EXPECT_EQ(ways.Of(HoldFolderOf({folder, "a.txt"})).time_step, std::int64_t{1})
        << "the test folder keeps nanoseconds";
    EXPECT_TRUE(ways.Of(HoldFolderOf({folder, "a.txt"})).link_times_own);

    UnfinishedFile first = UnfinishedFile::Create({folder, "a.txt"}, ways);
    ASSERT_TRUE(Written(first, "data"));
    EXPECT_TRUE(first.PutInPlace(false));
    EXPECT_EQ(temp.ReadFile("a.txt"), "data");

    // Made by another program after the look that a run makes before it starts the file.
    UnfinishedFile second = UnfinishedFile::Create({folder, "sub\\b.txt"}, ways);
    ASSERT_TRUE(Written(second, "ours"));
    // The other program's file appears after the unfinished file was created, so putting ours in
    // place without replacing must fail with EEXIST and leave their bytes untouched.
    temp.WriteFile("sub\\b.txt", "theirs");
    EXPECT_FALSE(second.PutInPlace(false));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(temp.ReadFile("sub\\b.txt"), "theirs");

    UnfinishedFile third = UnfinishedFile::Create({folder, "a.txt"}, ways);
    ASSERT_TRUE(Written(third, "newer"));
    // With replacing allowed, the taken name a.txt gets the newer content.
    EXPECT_TRUE(third.PutInPlace(true));
    EXPECT_EQ(temp.ReadFile("a.txt"), "newer");

    EXPECT_EQ(NamesIn(temp), (std::vector<std::string>{"a.txt", "sub"})) << "no temporary left";
    std::vector<std::string> fired = faults.Fired();
    // The order in which faults fired is not fixed, so they are sorted to match the alphabetical
    // refusals list.
    std::sort(fired.begin(), fired.end());
    EXPECT_EQ(fired, c.refusals);
  }
}

}  // namespace
}  // namespace copier
