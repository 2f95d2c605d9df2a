#include "engine/copy_check.h"

#include <xxhash.h>

#include <cstdlib>
#include <memory>

#include "platform/cp1251.h"
#include "platform/entry_kinds.h"
#include "platform/file_metadata.h"
#include "platform/system.h"

namespace copier {

namespace {

struct HashStateFree {
  void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

// A 64-bit checksum finds a damaged copy with certainty for all practical purposes, at the speed the disk
// reads.
std::optional<XXH64_hash_t> Checksum(File& file, std::vector<char>& buffer) {
  const std::unique_ptr<XXH3_state_t, HashStateFree> state(XXH3_createState());
  if (!state || XXH3_64bits_reset(state.get()) != XXH_OK) return std::nullopt;
  while (true) {
    const std::int64_t count = file.Read(buffer);
    if (count < 0) return std::nullopt;
    if (count == 0) return XXH3_64bits_digest(state.get());
    XXH3_64bits_update(state.get(), buffer.data(), static_cast<std::size_t>(count));
  }
}

}  // namespace

bool HoldsSameStamp(PathBelow source, PathBelow target, std::int64_t time_step) {
  if (const std::optional<FileStamp> stamp = StampOf(source)) {
    const std::optional<FileStamp> target_stamp = StampOf(target);
    return target_stamp && target_stamp->size == stamp->size &&
           std::abs(target_stamp->modified_nanoseconds - stamp->modified_nanoseconds) < time_step;
  }
  // A link holds nothing but its text.
  const std::optional<std::string> text = LinkTextOf(source);
  return text && text == LinkTextOf(target);
}

bool NamesOneFile(PathBelow source, PathBelow target) {
  const std::optional<FileMetadata> first = MetadataOf(source);
  const std::optional<FileMetadata> second = first ? MetadataOf(target) : std::nullopt;
  return second && first->device == second->device && first->inode == second->inode;
}

std::optional<std::string> CopyMismatch(File& source, File& copy, std::vector<char>& buffer) {
  const std::optional<XXH64_hash_t> copy_sum =
      copy.DropCachedPages() && copy.Seek(0) ? Checksum(copy, buffer) : std::nullopt;
  if (!copy_sum) return "копия не читается для проверки: "_cp + LastFailureReason();
  const std::optional<XXH64_hash_t> original_sum = source.Seek(0) ? Checksum(source, buffer) : std::nullopt;
  if (!original_sum) return "исходный файл не читается для проверки: "_cp + LastFailureReason();
  if (*copy_sum != *original_sum) return std::string("копия не совпадает с исходным файлом"_cpv);
  return std::nullopt;
}

}  // namespace copier
