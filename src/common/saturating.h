// Sums of sizes that come from job files. A hand-edited size may be as large as its type holds, and an
// overflowing signed sum is undefined behaviour, so such sums stop at the largest value instead.
#pragma once

#include <cstdint>
#include <limits>

namespace copier {

inline std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace copier
