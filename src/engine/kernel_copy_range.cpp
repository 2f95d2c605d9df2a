#include "engine/kernel_copy_range.h"

#include <algorithm>

namespace copier {

namespace {

// The kernel moves at most about 2 GiB in one call; far below that a call lasts longer than any slice.
constexpr std::int64_t kLargestRange = std::int64_t{1} << 30;
// A multiple of the pages of every common system.
constexpr std::int64_t kPageMultiple = std::int64_t{1} << 16;

}  // namespace

void KernelCopyRange::Start(std::int64_t chunk_size) {
  chunk_ = std::max<std::int64_t>(chunk_size, 1);
  size_ = chunk_;
  bytes_per_millisecond_ = 0;
}

std::int64_t KernelCopyRange::Request(std::int64_t position, std::int64_t rest_of_data,
                                      double rest_of_slice) const {
  std::int64_t request = size_;
  if (bytes_per_millisecond_ > 0) {
    const double fits = bytes_per_millisecond_ * std::max(rest_of_slice, 0.0);
    if (fits < static_cast<double>(request)) request = std::max(static_cast<std::int64_t>(fits), chunk_);
  }
  if (request >= rest_of_data) return rest_of_data;
  const std::int64_t end = position + request;
  const std::int64_t page_end = end - end % kPageMultiple;
  return page_end > position ? page_end - position : request;
}

void KernelCopyRange::Took(std::int64_t bytes, double milliseconds, std::int64_t interval) {
  const double slice = static_cast<double>(interval);
  if (milliseconds < slice / 4) {
    size_ = std::min(size_ * 2, std::max(kLargestRange, chunk_));
  } else if (milliseconds > slice / 2) {
    size_ = std::max(size_ / 2, chunk_);
  }
  if (milliseconds > 0) bytes_per_millisecond_ = static_cast<double>(bytes) / milliseconds;
}

}  // namespace copier
