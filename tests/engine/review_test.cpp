/*
 * Tests turning a job list into the three review lists, writing the user's rearranged lists back
 * as file verdicts, matching items to file paths, and executing or cancelling a review on
 * EngineState. TwoBlocks supplies two blocks with the same destination and one file path present
 * in both; the tests index its lines by number, so its order must stay as it is.
 */
#include "engine/review.h"

#include <gtest/gtest.h>

#include "job/job_list.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"

namespace copier {
namespace {

// The out-of-range verdict; the forbidden list shows it in parentheses after the item.
const std::string kOutOfRange = "размер файла вне диапазона от 0 до 1 Мбайт"_cp;

// Lines by index: 0 to 2 are headers and the root folder, 3 priority, 4 no verdict, 5 out of
// range, 6 done ("+"), 7 and 8 the second block's headers, 9 no verdict, 10 forbidden.
LineList TwoBlocks() {
  return {SourceLine("C:\\a"),
          DestinationLine("D:\\"),
          FolderLine(""),
          FileLine("\\first.jpg", "5 байт"_cpv, kVerdictPriority),
          FileLine("\\plain.txt", "3 байта"_cpv, ""),
          FileLine("\\big.iso", "2000000 байт"_cpv, kOutOfRange),
          FileLine("\\done.txt", "1 байт"_cpv, "+"),
          SourceLine("C:\\b"),
          DestinationLine("D:\\"),
          FileLine("\\plain.txt", "4 байта"_cpv, ""),
          FileLine("\\no.bak", "1 байт"_cpv, kVerdictForbidden)};
}

TEST(Review, ListsShowEveryBlockAndEachFileWhereItsVerdictSays) {
  const ReviewLists lists = BuildReviewLists(TwoBlocks());
  const std::string a = "Исходная папка: C:\\a"_cp, b = "Исходная папка: C:\\b"_cp, d = "Конечная папка: D:\\"_cp;
  // Each list repeats both blocks' header pairs; the folder line gives no item, and the done file
  // sits in the main list.
  EXPECT_EQ(lists.Priority, (LineList{a, d, "\\first.jpg: 5 байт"_cp, b, d}));
  EXPECT_EQ(lists.Main, (LineList{a, d, "\\plain.txt: 3 байта"_cp, "\\done.txt: 1 байт"_cp, b, d,
                                  "\\plain.txt: 4 байта"_cp}));
  EXPECT_EQ(lists.Forbidden, (LineList{a, d, "\\big.iso: 2000000 байт ("_cp + kOutOfRange + ")", b, d,
                                       "\\no.bak: 1 байт (файл запрещен)"_cp}));
  EXPECT_FALSE(lists.ExecuteMainList) << "a priority file unticks the main list";
  // A block with no priority file keeps the main list ticked.
  EXPECT_TRUE(BuildReviewLists({SourceLine("C:\\a"), FileLine("\\x", "1 байт"_cpv, "")}).ExecuteMainList);
}

TEST(Review, VerdictsFollowTheListsAndBlocksWithTheSamePathShareThem) {
  ReviewLists lists = BuildReviewLists(TwoBlocks());
  // The user moves: first.jpg to the main list, plain.txt (one item names both blocks' files) to the
  // priority list, big.iso to the main list, done.txt to the forbidden list.
  lists.Priority = {"\\plain.txt: 3 байта"_cp};
  lists.Main = {"\\first.jpg: 5 байт"_cp, "\\big.iso: 2000000 байт"_cp};
  lists.Forbidden = {"\\no.bak: 1 байт (файл запрещен)"_cp, "\\done.txt: 1 байт"_cp};
  LineList job = TwoBlocks();
  ApplyReview(job, lists);
  const auto verdict = [&job](std::size_t i) { return GetAttribute(job[i], kFileTag, kInfoAttribute); };
  EXPECT_EQ(verdict(3), "");
  EXPECT_EQ(verdict(4), kVerdictPriority);
  EXPECT_EQ(verdict(5), "") << "an out-of-range file moved to the main list is transferred";
  // The done file stays "+" although its item sits in the forbidden list.
  EXPECT_EQ(verdict(6), "+") << "done and failed files keep their verdict";
  EXPECT_EQ(verdict(9), kVerdictPriority);
  EXPECT_EQ(verdict(10), kVerdictForbidden);
}

TEST(Review, AnItemNamesItsFileByThePathAndAColonBlank) {
  const LineList items = {"\\a: b.txt: 1 байт"_cp, "\\c.txt: 2 байта"_cp};
  EXPECT_TRUE(ListHasPath(items, "\\a: b.txt"));
  // "\a: b.txt" starts with "\a" followed by a colon and a blank, so the path "\a" matches too.
  EXPECT_TRUE(ListHasPath(items, "\\a")) << "an item begins with that path and a colon blank";
  // "\c.txt" follows "\c" with a dot, not a colon, so it does not match.
  EXPECT_FALSE(ListHasPath(items, "\\c"));
  LineList job = {FileLine("\\a", "1 байт"_cpv, ""), FileLine("\\c", "1 байт"_cpv, "")};
  // The first member of ReviewLists here ends up as priority verdicts, as the checks below show.
  ApplyReview(job, ReviewLists{items, {}, {}});
  EXPECT_EQ(GetAttribute(job[0], kFileTag, kInfoAttribute), kVerdictPriority);
  EXPECT_EQ(GetAttribute(job[1], kFileTag, kInfoAttribute), "");
}

TEST(Review, ExecutingCountsEveryFileLineAndCancellingDropsTheJob) {
  EngineState state;
  state.JobList = TwoBlocks();
  ExecuteReview(state, BuildReviewLists(state.JobList));
  ASSERT_EQ(state.LineSizes.size(), state.JobList.size());
  // Header lines get size 0, and a file line gets the size its text records.
  EXPECT_EQ(state.LineSizes[5], 2000000);
  EXPECT_EQ(state.LineSizes[0], 0);
  // All six file lines count, done and forbidden ones included.
  EXPECT_EQ(state.Counters.FilesTotal, 6);
  EXPECT_EQ(state.Counters.BytesTotal, 5 + 3 + 2000000 + 1 + 4 + 1);

  // Each size is INT64_MAX, so their sum would wrap; the total must stop at INT64_MAX.
  state.JobList.push_back(FileLine("\\huge", "9223372036854775807 байт"_cpv, ""));
  state.JobList.push_back(FileLine("\\huge2", "9223372036854775807 байт"_cpv, ""));
  ExecuteReview(state, BuildReviewLists(state.JobList));
  EXPECT_EQ(state.Counters.BytesTotal, INT64_MAX) << "sizes from a job file never overflow the total";

  state.ErrorList = {"x"};
  state.Driver.RunState = RunStateValue::Process;
  // Cancelling clears the job and error lists and moves the driver to Cancel and Finish, whatever
  // the running state was.
  CancelReview(state);
  EXPECT_TRUE(state.JobList.empty() && state.ErrorList.empty());
  EXPECT_EQ(state.Driver.RunState, RunStateValue::Cancel);
  EXPECT_EQ(state.Driver.Stage, OperationStage::Finish);
}

}  // namespace
}  // namespace copier
