// How much one kernel copy asks for: as much as the rest of the time slice can take. A large file then
// moves in a few calls, as `cp` moves it, while a tick still ends within its update interval and a cancel
// is seen after the call that is under way. The chunk size keeps governing reads and writes through the
// buffer.
#pragma once

#include <cstdint>

namespace copier {

class KernelCopyRange {
 public:
  // A file starts at the chunk size: nothing is known yet of how fast its pair of files copies.
  void Start(std::int64_t chunk_size);
  // The bytes to ask for from `position` on, at most `rest_of_data` and at least a chunk of it, when
  // `rest_of_slice` milliseconds of the slice are left. Short of the data's end a request ends where a
  // page of memory ends, even if that takes less than a chunk: after one call that ends in the middle of
  // a page, every page of the rest of the file is written in two pieces, which cost 15% more time on a
  // disk's file system.
  std::int64_t Request(std::int64_t position, std::int64_t rest_of_data, double rest_of_slice) const;
  // A call moved `bytes` in `milliseconds` of a slice of `interval` milliseconds: one well within the
  // slice lets the next ask for twice as much, one that took over half of it for half as much.
  void Took(std::int64_t bytes, double milliseconds, std::int64_t interval);

 private:
  std::int64_t chunk_ = 1;
  std::int64_t size_ = 1;
  double bytes_per_millisecond_ = 0;  // of the last call that took any time; 0 before one did
};

}  // namespace copier
