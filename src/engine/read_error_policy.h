// What the user decided about read errors, and the bounds every front end keeps it within.
#pragma once

#include <cstdint>

namespace copier {

struct ReadErrorPolicy {
  bool BridgeReadErrors = true;        // bridge unreadable parts with zero bytes
  std::int64_t SkipSize = 1;           // bytes skipped and zero-filled per read error, 1..ChunkSize
  std::int32_t ErrorsUntilPrompt = 1;  // read errors until the user is asked again
  bool PromptAgain = true;
};

inline constexpr std::int32_t kLeastErrorsUntilPrompt = 1;
inline constexpr std::int32_t kMostErrorsUntilPrompt = 16;

// A skip of at least one byte and at most a chunk: a bridged step is written from the transfer buffer.
std::int64_t ClampSkipSize(std::int64_t skip_size, std::int64_t chunk_size);
std::int32_t ClampErrorsUntilPrompt(std::int64_t errors);

}  // namespace copier
