#include "engine/kernel_copy_range.h"

#include <gtest/gtest.h>

#include <vector>

namespace copier {
namespace {

constexpr std::int64_t kChunk = 65536;
constexpr std::int64_t kInterval = 50;
constexpr std::int64_t kPlenty = std::int64_t{1} << 40;

// The sizes asked for after calls of the given times, each moving what was asked, with the whole slice
// left at every request.
std::vector<std::int64_t> Requests(const std::vector<double>& times) {
  KernelCopyRange range;
  range.Start(kChunk);
  std::vector<std::int64_t> requests;
  for (const double time : times) {
    requests.push_back(range.Request(kPlenty, 1e9));
    range.Took(requests.back(), time, kInterval);
  }
  requests.push_back(range.Request(kPlenty, 1e9));
  return requests;
}

TEST(KernelCopyRange, GrowsWhileCallsAreQuickAndShrinksWhenTheyAreSlow) {
  const struct {
    const char* name;
    std::vector<double> times;
    std::vector<std::int64_t> requests;
  } cases[] = {
      {"quick calls double", {1, 1, 1}, {kChunk, 2 * kChunk, 4 * kChunk, 8 * kChunk}},
      {"calls of a quarter to half keep their size",
       {1, 20, 20},
       {kChunk, 2 * kChunk, 2 * kChunk, 2 * kChunk}},
      {"a slow call halves", {1, 1, 40}, {kChunk, 2 * kChunk, 4 * kChunk, 2 * kChunk}},
      {"never below a chunk", {40, 40}, {kChunk, kChunk, kChunk}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Requests(c.times), c.requests) << c.name;

  KernelCopyRange range;
  range.Start(kChunk);
  for (int call = 0; call < 40; ++call)
    range.Took(range.Request(kPlenty, 1e9), 0, kInterval);
  EXPECT_EQ(range.Request(kPlenty, 1e9), std::int64_t{1} << 30) << "capped below the kernel's limit";
}

TEST(KernelCopyRange, AsksForNoMoreThanTheRestOfTheDataAndOfTheSlice) {
  KernelCopyRange range;
  range.Start(kChunk);
  EXPECT_EQ(range.Request(1000, 50), 1000) << "the end of the data";
  range.Took(kChunk, 1, kInterval);  // 64 KiB a millisecond
  EXPECT_EQ(range.Request(kPlenty, 50), 2 * kChunk) << "well within the slice";
  range.Took(2 * kChunk, 1, kInterval);
  range.Took(4 * kChunk, 1, kInterval);
  EXPECT_EQ(range.Request(kPlenty, 50), 8 * kChunk);
  EXPECT_EQ(range.Request(kPlenty, 1), 4 * kChunk) << "what the last millisecond of the slice takes";
  EXPECT_EQ(range.Request(kPlenty, 0), kChunk) << "a chunk once the slice is over";
}

}  // namespace
}  // namespace copier
