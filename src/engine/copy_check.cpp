#include "engine/copy_check.h"

#include <xxhash.h>

#include <algorithm>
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

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// The largest power of ten, up to a second, that the part of a time below the second is a whole number of.
std::int64_t ShownStep(std::int64_t nanoseconds) {
  if (nanoseconds == 0) return kNanosecondsPerSecond;
  std::int64_t step = 1;
  while (nanoseconds % (step * 10) == 0)
    step *= 10;
  return step;
}

// How far apart two times are, in nanoseconds, up to a few seconds; beyond that no step of a file system
// explains the difference, and the count stops there rather than overflow.
std::int64_t Distance(const FileTime& one, const FileTime& other) {
  constexpr std::int64_t kFar = 4;
  const std::int64_t seconds = std::clamp<std::int64_t>(one.seconds - other.seconds, -kFar, kFar);
  const std::int64_t difference = seconds * kNanosecondsPerSecond + one.nanoseconds - other.nanoseconds;
  return difference < 0 ? -difference : difference;
}

std::optional<XXH64_hash_t> ChecksumFromStart(File& file, std::vector<char>& buffer) {
  return file.Seek(0) ? Checksum(file, buffer) : std::nullopt;
}

}  // namespace

bool SameModificationTime(const FileTime& source, const FileTime& target,
                          std::optional<std::int64_t> target_step) {
  const std::int64_t source_shows = ShownStep(source.nanoseconds);
  const std::int64_t target_shows = ShownStep(target.nanoseconds);
  // What a time shows counts only where it is the coarser of the two.
  const std::int64_t source_side = source_shows > target_shows ? source_shows : 1;
  const std::int64_t target_side = target_step.value_or(target_shows > source_shows ? target_shows : 1);
  // Cut down by one file system or rounded up by another, by less than a step either way.
  return Distance(source, target) < std::max({source_side, target_side, std::int64_t{1}});
}

bool HoldsSameStamp(PathBelow source, PathBelow target, std::optional<std::int64_t> target_step) {
  if (const std::optional<FileStamp> stamp = StampOf(source)) {
    const std::optional<FileStamp> copy = StampOf(target);
    return copy && copy->size == stamp->size &&
           SameModificationTime({stamp->modified_seconds, stamp->modified_nanoseconds},
                                {copy->modified_seconds, copy->modified_nanoseconds}, target_step);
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
