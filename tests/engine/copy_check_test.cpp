#include "engine/copy_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace copier {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::optional<std::int64_t> kNotLearnt;

// A copy's time is its source's cut to the step its file system keeps: the target's step as the probe of
// its file system learnt it, the source's (and the target's, where no probe learnt it) as a time whose part
// below the second ends in more zeros shows it.
TEST(SameModificationTime, ComparesAtTheCoarserStepOfTheTwoFileSystems) {
  const struct {
    const char* name;
    FileTime source, target;
    std::optional<std::int64_t> target_step;
    bool same;
  } cases[] = {
      {"one time", {1700000000, 123456789}, {1700000000, 123456789}, 1, true},
      {"one time, no step learnt", {1700000000, 123456789}, {1700000000, 123456789}, kNotLearnt, true},
      {"a nanosecond apart", {1700000000, 123456789}, {1700000000, 123456788}, 1, false},
      {"cut to whole seconds (ext2, sshfs)", {1700000000, 999999999}, {1700000000, 0}, kSecond, true},
      {"the same, no step learnt", {1700000000, 999999999}, {1700000000, 0}, kNotLearnt, true},
      {"whole seconds on a disk that keeps nanoseconds", {1700000000, 300000000}, {1700000000, 0}, 1, false},
      {"a source of whole seconds, its target a copy of what it was cut from",
       {1700000000, 0},
       {1700000000, 999999999},
       1,
       true},
      {"whole seconds, a second later", {1700000001, 1}, {1700000000, 0}, kSecond, false},
      {"two whole-second times a second apart", {1700000001, 0}, {1700000000, 0}, kSecond, false},
      {"the same, no step learnt", {1700000001, 0}, {1700000000, 0}, kNotLearnt, false},
      {"cut to 100 ns (NTFS)", {1700000000, 123456789}, {1700000000, 123456700}, 100, true},
      {"cut to 10 ms (exFAT)", {1700000000, 123456789}, {1700000000, 120000000}, 10'000'000, true},
      {"the same, no step learnt", {1700000000, 123456789}, {1700000000, 120000000}, kNotLearnt, true},
      {"10 ms steps, a step apart", {1700000000, 133456789}, {1700000000, 120000000}, 10'000'000, false},
      {"cut to two seconds (FAT)", {1700000001, 500000000}, {1700000000, 0}, 2 * kSecond, true},
      {"rounded up to two seconds", {1700000000, 500000000}, {1700000002, 0}, 2 * kSecond, true},
      {"two seconds apart on FAT", {1700000002, 0}, {1700000000, 0}, 2 * kSecond, false},
      {"before 1970, cut to seconds", {-2, 500000000}, {-2, 0}, kSecond, true},
      {"centuries apart", {-9000000000, 0}, {9000000000, 0}, 2 * kSecond, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameModificationTime(c.source, c.target, c.target_step), c.same) << c.name;
  }
}

}  // namespace
}  // namespace copier
