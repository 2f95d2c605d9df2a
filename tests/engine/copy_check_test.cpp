#include "engine/copy_check.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace copier {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

// A copy's time is its source's cut to the step its file system keeps; the step is known from the file
// systems' type (`granularity`), or shown by a time whose part below the second ends in more zeros.
TEST(SameModificationTime, ComparesAtTheCoarserStepOfTheTwoFileSystems) {
  const struct {
    const char* name;
    FileTime source, target;
    std::int64_t granularity;
    bool same;
  } cases[] = {
      {"one time", {1700000000, 123456789}, {1700000000, 123456789}, 1, true},
      {"a nanosecond apart", {1700000000, 123456789}, {1700000000, 123456788}, 1, false},
      {"cut to whole seconds (ext2, sshfs)", {1700000000, 999999999}, {1700000000, 0}, 1, true},
      {"the same, the copy now the source", {1700000000, 0}, {1700000000, 999999999}, 1, true},
      {"whole seconds, a second later", {1700000001, 1}, {1700000000, 0}, 1, false},
      {"two whole-second times a second apart", {1700000001, 0}, {1700000000, 0}, 1, false},
      {"cut to 100 ns (NTFS)", {1700000000, 123456789}, {1700000000, 123456700}, 1, true},
      {"cut to 10 ms (exFAT)", {1700000000, 123456789}, {1700000000, 120000000}, 1, true},
      {"10 ms steps, a step apart", {1700000000, 133456789}, {1700000000, 120000000}, 1, false},
      {"cut to two seconds (FAT)", {1700000001, 500000000}, {1700000000, 0}, 2 * kSecond, true},
      {"rounded up to two seconds", {1700000000, 500000000}, {1700000002, 0}, 2 * kSecond, true},
      {"two seconds apart on FAT", {1700000002, 0}, {1700000000, 0}, 2 * kSecond, false},
      {"before 1970, cut to seconds", {-2, 500000000}, {-2, 0}, 1, true},
      {"centuries apart", {-9000000000, 0}, {9000000000, 0}, 2 * kSecond, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameModificationTime(c.source, c.target, c.granularity), c.same) << c.name;
  }
}

}  // namespace
}  // namespace copier
