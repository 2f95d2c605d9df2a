// The order of a chain that grows anywhere: items are put right after any item, and which of two items
// comes first is answered in constant time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace copier {

// Every item carries a number that grows along the chain. A new item takes a number between its neighbours';
// when they leave no room, the smallest aligned range of numbers around it that is sparse enough is spread
// out evenly. A range of width 2^k counts as sparse enough while it holds at most 2^(k/2) items, so each
// level of ranges is sparser than the one below it, and an item costs a logarithmic number of renumberings
// on average however the items arrive (Bender, Cole, Demaine, Farach-Colton, Zito: "Two simplified
// algorithms for maintaining order in a list", 2002).
class ChainOrder {
 public:
  using Item = std::size_t;
  static constexpr Item kFirst = 0;
  static constexpr Item kNone = std::numeric_limits<Item>::max();

  // The chain holds kFirst alone; new items are numbered 1, 2, ... in the order they are put.
  ChainOrder();

  Item PutAfter(Item previous);
  Item Next(Item item) const { return next_[item]; }
  Item Last() const { return last_; }
  bool Before(Item a, Item b) const { return number_[a] < number_[b]; }

 private:
  void MakeRoomAround(Item item);

  std::vector<Item> next_;
  std::vector<Item> previous_;
  std::vector<std::uint64_t> number_;
  Item last_ = kFirst;
};

}  // namespace copier
