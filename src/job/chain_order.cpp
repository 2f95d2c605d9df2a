#include "job/chain_order.h"

#include <algorithm>

namespace copier {

namespace {

constexpr int kNumberBits = 62;
constexpr std::uint64_t kNumberLimit = std::uint64_t{1} << kNumberBits;
// Items put one after another at the end of the chain, the usual case, each leave this much room behind.
constexpr std::uint64_t kStep = std::uint64_t{1} << 32;

}  // namespace

ChainOrder::ChainOrder() : next_{kNone}, previous_{kNone}, number_{0} {}

ChainOrder::Item ChainOrder::PutAfter(Item previous) {
  const Item item = next_.size();
  const Item following = next_[previous];
  next_.push_back(following);
  previous_.push_back(previous);
  next_[previous] = item;
  if (following == kNone) {
    last_ = item;
  } else {
    previous_[following] = item;
  }
  const std::uint64_t low = number_[previous];
  const std::uint64_t high = following == kNone ? kNumberLimit : number_[following];
  if (high - low >= 2) {
    number_.push_back(low + std::min(kStep, (high - low) / 2));
  } else {
    // Sharing its predecessor's number for the moment, the item lies in every range around it.
    number_.push_back(low);
    MakeRoomAround(item);
  }
  return item;
}

// The whole range of numbers takes up to 2^31 items, far more than any chain held in memory, so a sparse
// enough range is always found.
void ChainOrder::MakeRoomAround(Item item) {
  Item first = item;
  Item last = item;
  std::uint64_t count = 1;
  for (int level = 1; level <= kNumberBits; ++level) {
    const std::uint64_t width = std::uint64_t{1} << level;
    const std::uint64_t low = number_[item] & ~(width - 1);
    while (previous_[first] != kNone && number_[previous_[first]] >= low) {
      first = previous_[first];
      ++count;
    }
    while (next_[last] != kNone && number_[next_[last]] < low + width) {
      last = next_[last];
      ++count;
    }
    if (count * count <= width) {
      const std::uint64_t step = width / count;
      std::uint64_t number = low;
      for (Item at = first;; at = next_[at]) {
        number_[at] = number;
        number += step;
        if (at == last) return;
      }
    }
  }
}

}  // namespace copier
