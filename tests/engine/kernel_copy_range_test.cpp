/*
 * Tests the sizes that KernelCopyRange asks for. Start sets the first size, Request(position, rest
 * of data, rest of slice) returns the next size, and Took reports the bytes moved and the time
 * they took, which grows or shrinks later requests. Quick calls double the size up to a cap and
 * slow calls halve it down to the starting chunk. A request is also bounded by the data left and
 * by what fits in the time left in the slice, and it is trimmed to end on a page boundary.
 */
#include "engine/kernel_copy_range.h"

#include <gtest/gtest.h>

#include <vector>

namespace copier {
namespace {

// The starting size handed to Start, and the smallest size a request falls to.
constexpr std::int64_t kChunk = 65536;
// The interval passed to every Took; each test time is read against it.
constexpr std::int64_t kInterval = 50;
// Data left that never bounds a request, so the size rule alone decides.
constexpr std::int64_t kPlenty = std::int64_t{1} << 40;

// The sizes asked for after calls of the given times, each moving what was asked, with the whole slice
// left at every request.
std::vector<std::int64_t> Requests(const std::vector<double>& times) {
  // Each Took reports exactly the size just asked for, and the slice left is 1e9, so only the grow
  // and shrink rule shapes the sequence.
  KernelCopyRange range;
  range.Start(kChunk);
  std::vector<std::int64_t> requests;
  for (const double time : times) {
    requests.push_back(range.Request(0, kPlenty, 1e9));
    range.Took(requests.back(), time, kInterval);
  }
  // One request more than there are times, so the result shows the size after the last call.
  requests.push_back(range.Request(0, kPlenty, 1e9));
  return requests;
}

// Against an interval of 50, a time of 1 doubles the size, 20 (between a quarter, 12.5, and a
// half, 25) keeps it, and 40 halves it.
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

  // Forty zero-time calls would double the size past any cap.
  KernelCopyRange range;
  range.Start(kChunk);
  for (int call = 0; call < 40; ++call)
    range.Took(range.Request(0, kPlenty, 1e9), 0, kInterval);
  EXPECT_EQ(range.Request(0, kPlenty, 1e9), std::int64_t{1} << 30) << "capped below the kernel's limit";
}

TEST(KernelCopyRange, AsksForNoMoreThanTheRestOfTheDataAndOfTheSlice) {
  KernelCopyRange range;
  range.Start(kChunk);
  // A 1000-byte remainder of data caps the first request below the 64 KiB chunk.
  EXPECT_EQ(range.Request(0, 1000, 50), 1000) << "the end of the data";
  range.Took(kChunk, 1, kInterval);  // 64 KiB a millisecond
  // Fifty milliseconds at 64 KiB each leave room for far more than the doubled size.
  EXPECT_EQ(range.Request(0, kPlenty, 50), 2 * kChunk) << "well within the slice";
  range.Took(2 * kChunk, 1, kInterval);
  range.Took(4 * kChunk, 1, kInterval);
  EXPECT_EQ(range.Request(0, kPlenty, 50), 8 * kChunk);
  // The last Took moved 4 chunks in 1 ms, so one millisecond of slice is worth 4 chunks even
  // though the size has grown to 8.
  EXPECT_EQ(range.Request(0, kPlenty, 1), 4 * kChunk) << "what the last millisecond of the slice takes";
  EXPECT_EQ(range.Request(0, kPlenty, 0), kChunk) << "a chunk once the slice is over";
}

TEST(KernelCopyRange, EndsWhereAPageEndsShortOfTheDataEnd) {
  constexpr std::int64_t kPage = 4096;
  KernelCopyRange range;
  range.Start(kChunk);
  // Fixes the rate at 64 KiB per millisecond for all the cases below.
  range.Took(kChunk, 1, kInterval);  // 64 KiB a millisecond
  const struct {
    const char* name;
    std::int64_t position, rest_of_data;
    double rest_of_slice;
  } cases[] = {
      {"the slice's share rounded down", 0, kPlenty, 1.3},
      {"back in step after a short call", 100, kPlenty, 50},
      {"a chunk that would end in a page", 3 * kPage + 5, kPlenty, 0},
  };
  // Each case checks only that position plus request lands on a page boundary; for example 1.3 ms
  // gives 1.3 × 65536 = 85196.8 bytes, which is no page multiple and has to be cut to one.
  for (const auto& c : cases) {
    const std::int64_t request = range.Request(c.position, c.rest_of_data, c.rest_of_slice);
    EXPECT_GT(request, 0) << c.name;
    EXPECT_EQ((c.position + request) % kPage, 0) << c.name << ": " << request;
  }
  // The end at 100 + 5000 = 5100 is no page end, but it is where the data ends, so it is not
  // trimmed.
  EXPECT_EQ(range.Request(100, 5000, 50), 5000) << "the data's end need not be a page's";
  KernelCopyRange tiny;
  tiny.Start(1000);
  // A 1000-byte request from 0 reaches no page end at 4096, so there is nothing to trim back to
  // and it stays whole.
  EXPECT_EQ(tiny.Request(0, kPlenty, 50), 1000) << "a request that reaches no page's end is kept";
}

}  // namespace
}  // namespace copier
