/*
 * Checks SingleMove and BulkMove against the reference moves on random list pairs, then on one
 * hand-built set of review lists. Each random round copies the same source and target into an
 * expected pair, moved by the reference, and an engine pair, then compares them item for item.
 * BulkMove's progress callback must name every source item that IsHeaderItem rejects, bottom up,
 * always with the source's original length.
 */
#include "engine/review_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/review.h"
#include "engine/review_moves_reference.h"
#include "platform/cp1251.h"

namespace copier {
namespace {

using test::ReferenceBulkMove;
using test::ReferenceSingleMove;

// Header texts; Item prefixes them to a folder to make header items.
const std::string kSource(kSourceItem);
const std::string kDestination(kDestinationItem);

// Lists as a job file may make them: blocks whose folders are prefixes of one another or share a
// destination, file names holding ": " or a header text, verdicts in parentheses, files above any header.
class RandomLists {
 public:
  // A fixed seed yields the same lists on every run, so the round number in SCOPED_TRACE
  // reproduces a failure.
  explicit RandomLists(unsigned seed) : random_(seed) {}

  LineList Make() {
    LineList items;
    // Lengths run from 0 to 13, so empty lists occur, where every index tried is out of range.
    const int length = Below(14);
    for (int k = 0; k < length; ++k)
      items.push_back(Item());
    return items;
  }

  // Uniform over 0 to limit - 1; limit must be at least 1.
  int Below(int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(random_); }

 private:
  std::string Item() {
    // "C:\a" is a prefix of "C:\ab", so a text search for one block's header can also hit the
    // other's.
    static const std::string folders[] = {"C:\\a", "C:\\ab", "D:\\", "D:\\x", "/home/u"};
    static const std::string files[] = {
        "\\f.txt: 1 байт"_cp,
        "\\g.txt: 3 байта"_cp,
        "\\f.txt: 1 байт (файл запрещен)"_cp,
        "\\big.iso: 9 байт (размер файла вне диапазона от 0 до 0 Мбайт)"_cp,
        "\\a: b (файл запрещен) (размер файла вне диапазона от 1 до 2 Мбайт)"_cp,
        "\\sub\\f.txt: 1 байт"_cp,
        "\\Исходная папка: C:\\a: 1 байт"_cp,
        " (файл запрещен): 2 байта"_cp,
        "f.txt: 1"_cp,
    };
    // Kinds 0 and 1 give a header item one time in ten each; the other eight give a file item.
    const int kind = Below(10);
    if (kind == 0) return kSource + folders[Below(5)];
    if (kind == 1) return kDestination + folders[Below(5)];
    return files[Below(static_cast<int>(std::size(files)))];
  }

  std::mt19937 random_;
};

TEST(ReviewMoves, SingleAndBulkMovesMatchTheDescribedMoveOnRandomLists) {
  RandomLists random(20240611);
  for (int round = 0; round < 4000; ++round) {
    SCOPED_TRACE(round);
    const LineList s = random.Make(), t = random.Make();
    const bool drop = random.Below(2) == 1;
    const ItemText text = drop ? ItemText::DropVerdict : ItemText::Keep;

    LineList expected_s = s, expected_t = t;
    // Index runs from -1 to size, so one index before the list and one past its end are tried; a
    // source of 3 items gives -1 to 3.
    const LineIndex i = random.Below(static_cast<int>(s.size()) + 2) - 1;
    ReferenceSingleMove(expected_s, expected_t, i, drop);
    LineList single_s = s, single_t = t;
    // SingleMove must report true exactly when the reference removed an item from the source.
    EXPECT_EQ(SingleMove(single_s, single_t, i, text), expected_s != s);
    ASSERT_EQ(single_s, expected_s);
    ASSERT_EQ(single_t, expected_t);

    // Both expected lists start again from the unmoved originals.
    expected_s = s, expected_t = t;
    ReferenceBulkMove(expected_s, expected_t, drop);
    LineList bulk_s = s, bulk_t = t;
    std::vector<LineIndex> reported;
    BulkMove(bulk_s, bulk_t, text, [&](LineIndex index, LineIndex count) {
      reported.push_back(index);
      // The count stays the source's starting length while items leave it.
      EXPECT_EQ(count, std::ssize(s));
    });
    ASSERT_EQ(bulk_s, expected_s) << "source";
    ASSERT_EQ(bulk_t, expected_t) << "target";
    std::vector<LineIndex> files;
    // Walking from the last index down matches the bottom-up order of the bulk move.
    for (LineIndex k = std::ssize(s) - 1; k >= 0; --k) {
      if (!IsHeaderItem(s[static_cast<std::size_t>(k)])) files.push_back(k);
    }
    ASSERT_EQ(reported, files) << "progress is told of each file item, from the bottom up";
  }
}

TEST(ReviewMoves, AnItemLandsAfterItsBlocksHeadersBeforeTheFilesTheTargetHoldsThere) {
  const LineList headers = {kSource + "C:\\a", kDestination + "D:\\1", kSource + "C:\\b",
                            kDestination + "D:\\2"};
  ReviewLists lists{headers, headers, headers, true};
  // Index 2 lies inside the first block, after its two headers.
  lists.Main.insert(lists.Main.begin() + 2, "\\old.txt: 1 байт"_cp);
  lists.Forbidden.insert(lists.Forbidden.begin() + 2, "\\x.txt: 2 байта (файл запрещен)"_cp);
  lists.Forbidden.insert(lists.Forbidden.begin() + 3, "\\y.txt: 3 байта (файл запрещен)"_cp);
  // z.txt goes to the end, in the second block.
  lists.Forbidden.push_back("\\z.txt: 4 байта (файл запрещен)"_cp);

  EXPECT_FALSE(SingleMove(lists.Forbidden, lists.Main, 0, ItemText::DropVerdict)) << "a header item";
  // Forbidden holds 4 headers and 3 files, indices 0 to 6, so 7 is past the end.
  EXPECT_FALSE(SingleMove(lists.Forbidden, lists.Main, 7, ItemText::DropVerdict)) << "past the end";
  BulkMove(lists.Forbidden, lists.Main, ItemText::DropVerdict, {});
  EXPECT_EQ(lists.Forbidden, headers);
  // Bottom up, z lands after block two's headers, y at index 2, then x also at 2, pushing y down:
  // x and y keep their order and come before old.txt.
  EXPECT_EQ(lists.Main, (LineList{kSource + "C:\\a", kDestination + "D:\\1", "\\x.txt: 2 байта"_cp,
                                  "\\y.txt: 3 байта"_cp, "\\old.txt: 1 байт"_cp, kSource + "C:\\b",
                                  kDestination + "D:\\2", "\\z.txt: 4 байта"_cp}));
  BulkMove(lists.Main, lists.Priority, ItemText::Keep, {});
  EXPECT_EQ(lists.Main, headers);
  // Moved bottom up into a list of headers only, Priority becomes a, 1, x, y, old, b, 2, z, so
  // index 4 holds old.txt with its text unchanged.
  EXPECT_EQ(lists.Priority[4], "\\old.txt: 1 байт"_cp) << "moves keep the text and the order";
}

}  // namespace
}  // namespace copier
