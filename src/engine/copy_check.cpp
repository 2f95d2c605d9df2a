#include "engine/copy_check.h"

#include <xxhash.h>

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

std::optional<XXH64_hash_t> ChecksumFromStart(File& file, std::vector<char>& buffer) {
  return file.Seek(0) ? Checksum(file, buffer) : std::nullopt;
}

}  // namespace

bool HoldsSameStamp(PathBelow source, PathBelow target) {
  if (const std::optional<FileStamp> stamp = StampOf(source)) return stamp == StampOf(target);
  // A link holds nothing but its text.
  const std::optional<std::string> text = LinkTextOf(source);
  return text && text == LinkTextOf(target);
}

bool NamesOneFile(PathBelow source, PathBelow target) {
  const std::optional<FileMetadata> first = MetadataOf(source);
  const std::optional<FileMetadata> second = first ? MetadataOf(target) : std::nullopt;
  return second && first->device == second->device && first->inode == second->inode;
}

ContentComparison CompareContent(PathBelow source, PathBelow target, std::vector<char>& buffer) {
  FileMetadata opened;
  File source_file = File::OpenForReading(source, opened);
  if (!source_file.IsOpen())
    return {std::nullopt, "исходный файл не читается для сравнения: "_cp + LastFailureReason()};
  File target_file = File::OpenForReading(target);
  const std::optional<XXH64_hash_t> target_sum =
      target_file.IsOpen() ? ChecksumFromStart(target_file, buffer) : std::nullopt;
  if (!target_sum)
    return {opened, "файл с таким именем не читается для сравнения: "_cp + LastFailureReason()};
  const std::optional<XXH64_hash_t> source_sum = ChecksumFromStart(source_file, buffer);
  if (!source_sum) return {opened, "исходный файл не читается для сравнения: "_cp + LastFailureReason()};
  if (*source_sum != *target_sum)
    return {opened,
            std::string("файл с таким именем уже есть, его размер и время те же, а содержимое другое"_cpv)};
  return {opened, std::nullopt};
}

std::optional<std::string> CopyMismatch(File& source, File& copy, std::vector<char>& buffer) {
  const std::optional<XXH64_hash_t> copy_sum =
      copy.DropCachedPages() ? ChecksumFromStart(copy, buffer) : std::nullopt;
  if (!copy_sum) return "копия не читается для проверки: "_cp + LastFailureReason();
  const std::optional<XXH64_hash_t> original_sum = ChecksumFromStart(source, buffer);
  if (!original_sum) return "исходный файл не читается для проверки: "_cp + LastFailureReason();
  if (*copy_sum != *original_sum) return std::string("копия не совпадает с исходным файлом"_cpv);
  return std::nullopt;
}

}  // namespace copier
