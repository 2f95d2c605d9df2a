// The set behind the merge's index of the lines the program writes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace copier {

// A set of paths, each a view into a line that outlives it. One flat array, probed linearly: the index of a
// large block outgrows the processor's caches, and a set of linked nodes pays a cache miss and an
// allocation per entry (with a standard unordered set, merging blocks of 200,000 lines takes a third longer).
class PathSet {
 public:
  void Insert(std::string_view path) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    const std::size_t hash = Hash(path);
    Slot& slot = slots_[SlotOf(path, hash)];
    if (slot.path.data() != nullptr) return;
    slot = {path, hash};
    ++count_;
  }

  bool Contains(std::string_view path) const {
    return !slots_.empty() && slots_[SlotOf(path, Hash(path))].path.data() != nullptr;
  }

 private:
  // A free slot holds a view without data; a view into a line never lacks it, even when empty.
  struct Slot {
    std::string_view path;
    std::size_t hash = 0;
  };

  static std::size_t Hash(std::string_view path) { return std::hash<std::string_view>{}(path); }

  // The slot that holds the path, or the free one where it belongs.
  std::size_t SlotOf(std::string_view path, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at].path.data() != nullptr && (slots_[at].hash != hash || slots_[at].path != path)) {
      at = (at + 1) & mask;
    }
    return at;
  }

  void Grow() {
    std::vector<Slot> old(std::max<std::size_t>(16, 2 * slots_.size()));
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.path.data() != nullptr) slots_[SlotOf(slot.path, slot.hash)] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace copier
