#include "job/chain_order.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <list>
#include <random>
#include <vector>

namespace copier {
namespace {

using Item = ChainOrder::Item;

// Puts items where `choose` says, beside a plain list that does the same, then walks the chain: it must
// hold the items in the list's order, each one before the next.
testing::AssertionResult KeepsOrder(int count, const std::function<Item(Item newest)>& choose) {
  ChainOrder order;
  std::list<Item> model = {ChainOrder::kFirst};
  std::vector<std::list<Item>::iterator> where = {model.begin()};
  Item newest = ChainOrder::kFirst;
  for (int i = 0; i < count; ++i) {
    const Item previous = choose(newest);
    newest = order.PutAfter(previous);
    if (newest != where.size()) return testing::AssertionFailure() << "item numbered " << newest;
    where.push_back(model.insert(std::next(where[previous]), newest));
  }
  Item at = ChainOrder::kFirst;
  for (auto expected = model.begin(); expected != model.end(); ++expected, at = order.Next(at)) {
    if (at != *expected) return testing::AssertionFailure() << "item " << at << " in place of " << *expected;
    const Item next = order.Next(at);
    if (next != ChainOrder::kNone && !order.Before(at, next)) {
      return testing::AssertionFailure() << "item " << at << " is not before item " << next;
    }
  }
  if (at != ChainOrder::kNone) return testing::AssertionFailure() << "the chain runs on past the list";
  if (order.Last() != model.back()) return testing::AssertionFailure() << "last item " << order.Last();
  return testing::AssertionSuccess();
}

// Items put again and again into one gap use up the room between two numbers within a few dozen items;
// the order must survive the renumbering that follows, at every level of it.
TEST(ChainOrder, KeepsTheOrderWhereverItemsArePut) {
  constexpr int kCount = 20000;
  EXPECT_TRUE(KeepsOrder(kCount, [](Item newest) { return newest; })) << "each at the end";
  EXPECT_TRUE(KeepsOrder(kCount, [](Item) { return ChainOrder::kFirst; })) << "each right after the first";
  // Ten items at the end, then a run growing forward between the first two of them.
  EXPECT_TRUE(KeepsOrder(kCount, [](Item newest) {
    return newest < 10 ? newest : newest == 10 ? 1 : newest;
  })) << "a run in the middle";
  std::mt19937 random(5);
  EXPECT_TRUE(KeepsOrder(kCount, [&](Item newest) {
    return std::uniform_int_distribution<Item>(newest < 100 ? 0 : newest - 100, newest)(random);
  })) << "near the newest";
  EXPECT_TRUE(KeepsOrder(kCount, [&](Item newest) {
    return std::uniform_int_distribution<Item>(0, newest)(random);
  })) << "anywhere";
}

}  // namespace
}  // namespace copier
