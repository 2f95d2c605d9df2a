#include "job/hand_edited_path_index.h"

#include <gtest/gtest.h>

namespace copier {
namespace {

// Block 2 is put before block 1, so the order in which boundaries are noted is not the file's order. The
// text `"y` stands inside `x"y`, so a line holding the longer one holds both.
TEST(HandEditedPathIndex, AnswersInTheFilesOrderForTextsInsideOneAnother) {
  ChainOrder order;
  const auto later = order.PutAfter(ChainOrder::kFirst);
  const auto earlier = order.PutAfter(ChainOrder::kFirst);
  HandEditedPathIndex index({"x\"y", "\"y", "\"z"}, order);
  index.NoteBoundary(later, "<a x\"y>");
  index.NoteBoundary(earlier, "<b z\"y>");
  index.NoteLine(later, "c x\"y d");

  EXPECT_EQ(index.FirstBoundaryHolding("\"y"), earlier);
  EXPECT_EQ(index.FirstBoundaryHolding("x\"y"), later);
  EXPECT_EQ(index.FirstBoundaryHolding("\"z"), ChainOrder::kNone);
  EXPECT_EQ(index.FirstBoundaryHolding("never added"), ChainOrder::kNone);

  EXPECT_TRUE(index.BlockHolds(later, "\"y"));
  EXPECT_TRUE(index.BlockHolds(later, "x\"y"));
  EXPECT_FALSE(index.BlockHolds(later, "\"z"));
  // A boundary is no line of its block's own.
  EXPECT_FALSE(index.BlockHolds(earlier, "\"y"));
  EXPECT_FALSE(index.BlockHolds(ChainOrder::kNone, "\"y"));
}

}  // namespace
}  // namespace copier
