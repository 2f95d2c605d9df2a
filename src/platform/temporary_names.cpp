#include "platform/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>

namespace copier {

namespace {

constexpr std::string_view kPrefix = ".copier-unfinished-";
constexpr std::size_t kBootDigits = 32;
constexpr std::size_t kRandomDigits = 16;
// No id of a boot is all zeros: it stands for one that could not be read, which proves nothing.
const std::string kUnknownBoot(kBootDigits, '0');

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// This boot's id without its dashes.
const std::string& BootId() {
  static const std::string id = [] {
    std::string digits;
    for (const char c : ReadFirstLine("/proc/sys/kernel/random/boot_id")) {
      if (c != '-') digits += c;
    }
    const bool whole = digits.size() == kBootDigits &&
                       std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(c) != 0; });
    return whole ? digits : kUnknownBoot;
  }();
  return id;
}

// When the process of that id started, in clock ticks since boot, as /proc tells it; nothing when no such
// process runs. The name of the program in the line may hold blanks and parentheses, so the fields are
// counted from the last ")".
std::optional<std::uint64_t> StartOfProcess(std::uint64_t id) {
  const std::string line = ReadFirstLine("/proc/" + std::to_string(id) + "/stat");
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  // The start time is field 22; the fields after the name start with field 3.
  constexpr int kFieldsToSkip = 22 - 3;
  std::size_t at = name_end + 1;
  for (int field = 0; field < kFieldsToSkip && at != std::string::npos; ++field)
    at = line.find(' ', at + 1);
  if (at == std::string::npos) return std::nullopt;
  return std::strtoull(line.c_str() + at + 1, nullptr, 10);
}

const std::string& OwnPart() {
  static const std::string part = BootId() + "-" + std::to_string(getpid()) + "-" +
                                  std::to_string(StartOfProcess(static_cast<std::uint64_t>(getpid())).value_or(0));
  return part;
}

bool IsHexDigits(std::string_view text, std::size_t count) {
  return text.size() == count &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool IsNumber(std::string_view text) {
  constexpr std::size_t kLongest = 20;
  return !text.empty() && text.size() <= kLongest &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The parts of a name of the whole form: boot, process id, start time, random digits.
struct TemporaryParts {
  std::string_view boot;
  std::uint64_t process = 0;
  std::uint64_t start = 0;
};

std::optional<TemporaryParts> PartsOf(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  std::string_view parts[4];
  for (int i = 0; i < 3; ++i) {
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    parts[i] = name.substr(0, dash);
    name.remove_prefix(dash + 1);
  }
  parts[3] = name;
  if (!IsHexDigits(parts[0], kBootDigits) || !IsNumber(parts[1]) || !IsNumber(parts[2]) ||
      !IsHexDigits(parts[3], kRandomDigits)) {
    return std::nullopt;
  }
  return TemporaryParts{parts[0], std::strtoull(std::string(parts[1]).c_str(), nullptr, 10),
                        std::strtoull(std::string(parts[2]).c_str(), nullptr, 10)};
}

}  // namespace

std::string TemporaryName() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  char random[kRandomDigits + 1];
  std::snprintf(random, sizeof random, "%016llx", static_cast<unsigned long long>(generator()));
  return std::string(kPrefix) + OwnPart() + "-" + random;
}

bool IsTemporaryName(std::string_view name) {
  return PartsOf(name).has_value();
}

bool WriterIsGone(std::string_view name) {
  const std::optional<TemporaryParts> parts = PartsOf(name);
  if (!parts || parts->boot != BootId() || BootId() == kUnknownBoot) return false;
  const std::optional<std::uint64_t> start = StartOfProcess(parts->process);
  return !start || *start != parts->start;
}

std::vector<std::string> RemoveLeftoverTemporaries(const FolderHandle& folder) {
  std::vector<std::string> removed;
  const int readable = openat(folder.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* directory = readable < 0 ? nullptr : fdopendir(readable);
  if (directory == nullptr) {
    if (readable >= 0) close(readable);
    return removed;
  }
  std::vector<std::string> gone;
  while (const dirent* item = readdir(directory)) {
    if (WriterIsGone(item->d_name)) gone.emplace_back(item->d_name);
  }
  closedir(directory);
  for (const std::string& name : gone) {
    struct stat status {};
    if (fstatat(folder.Descriptor(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
        unlinkat(folder.Descriptor(), name.c_str(), 0) == 0) {
      removed.push_back(name);
    }
  }
  return removed;
}

}  // namespace copier
