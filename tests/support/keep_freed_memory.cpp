/*
 * Sets glibc malloc so that blocks under 32 MiB come from the heap and the heap is never trimmed.
 */
#include "support/keep_freed_memory.h"

#include <malloc.h>

#include <limits>

namespace copier::test {

void KeepFreedMemory() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

}  // namespace copier::test
