/*
 * Keeps read-error settings in bounds: a skip of one byte up to a chunk, and a prompt count within
 * the least and most allowed.
 */
#include "engine/read_error_policy.h"

#include <algorithm>

namespace copier {

std::int64_t ClampSkipSize(std::int64_t skip_size, std::int64_t chunk_size) {
  // Example: a skip of 0 with chunk 65536 gives 1. The max is applied last, so 1 holds even if the
  // chunk is below 1.
  return std::max<std::int64_t>(std::min(skip_size, chunk_size), 1);
}

std::int32_t ClampErrorsUntilPrompt(std::int64_t errors) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(errors, kLeastErrorsUntilPrompt, kMostErrorsUntilPrompt));
}

}  // namespace copier
