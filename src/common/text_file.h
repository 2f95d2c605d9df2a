// Text files read and written whole, with retries while another process holds them, and the key-value
// lines of the settings file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace copier {

// Lines of Windows-1251 text without line breaks, indexed from 0.
using LineList = std::vector<std::string>;

inline constexpr int kFileAttemptLimit = 300;
inline constexpr std::size_t kTextBlockSize = 61440;

// Accepts CR LF, LF and CR as line ends. False, with `lines` untouched, when the file is missing or stays
// locked through every attempt.
bool LoadTextFile(LineList& lines, std::string_view path);
// Writes every line followed by CR LF. The file is replaced only once the new content is wholly written:
// on any failure the result is false and an existing file keeps its old content.
bool SaveTextFile(const LineList& lines, std::string_view path);
// As SaveTextFile, but only ever as a new file: false, with nothing changed, when the name is taken.
bool SaveNewTextFile(const LineList& lines, std::string_view path);

std::string GetLineAt(const LineList& lines, std::int32_t index);
// The last line that contains the key anywhere, or -1.
std::int32_t FindKeyLine(const LineList& lines, std::string_view key);
std::string GetKeyValue(const LineList& lines, std::string_view key, std::string_view default_value);
std::string KeyValueLine(const LineList& lines, std::string_view key, std::string_view default_value);
void SetKeyValue(LineList& lines, std::string_view key, std::string_view value);

}  // namespace copier
