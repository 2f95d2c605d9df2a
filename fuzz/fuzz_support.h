// What the fuzz targets share: reading an input as text fields, stating invariants that stop the run, and
// a scratch folder for the readers that take a real file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp1251.h"

namespace copier::fuzz {

// The input as the engine holds every text: bytes of Windows-1251.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A broken invariant stops the run; libFuzzer keeps the input that broke it.
inline void Check(bool holds, std::string_view invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %.*s\n", static_cast<int>(invariant.size()), invariant.data());
  std::abort();
}

// An input read field by field: each field ends at a line break, the last one runs to the end. The seeds
// are plain text files, one field a line, so that a person can read and write them.
class Fields {
 public:
  explicit Fields(std::string_view text) : rest_(text) {}

  std::string_view Next() {
    const std::size_t end = rest_.find('\n');
    const std::string_view field = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    return field;
  }
  std::string_view Rest() const { return rest_; }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// The lines of a text split at every line break; a break at the very end adds no empty line.
inline std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  for (Fields fields(text); !fields.AtEnd();)
    lines.emplace_back(fields.Next());
  return lines;
}

// A folder of the process's own below the temporary folder (scripts/fuzz.sh points it at memory, since
// the targets write a file at every run), removed when the process ends normally.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "copier-fuzz-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
    os_path_ = pattern;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(os_path_, ignored);
  }

  // The folder as the engine names it.
  std::string Path() const { return Cp1251FromUtf8(os_path_.string()); }

  // Writes the bytes as they are, past every routine under test.
  void WriteFile(std::string_view name, std::string_view bytes) const {
    std::ofstream out(os_path_ / Utf8FromCp1251(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    Check(!out.fail(), "a scratch file can be written");
  }

  bool Exists(std::string_view name) const { return std::filesystem::exists(os_path_ / Utf8FromCp1251(name)); }

  std::string ReadFile(std::string_view name) const {
    std::ifstream in(os_path_ / Utf8FromCp1251(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path os_path_;
};

}  // namespace copier::fuzz
