#include "job/job_list.h"

#include "common/formatting.h"
#include "job/tag_line.h"

namespace copier {

namespace {

// The unit that ends the number of a size text, "байт" and "байта" alike. Named here rather than written
// inline: clang 14 crashes while checking a const local initialised from a call with the literal in place.
constexpr std::string_view kSizeUnit = " байт"_cpv;

std::string Quoted(std::string_view value) { return "\"" + std::string(value) + "\""; }

}  // namespace

std::string SourceLine(std::string_view path) {
  return std::string(kSourceLineMark) + " " + std::string(kPathAttribute) + "=" + Quoted(path) + ">";
}

std::string DestinationLine(std::string_view path) {
  return std::string(kDestinationLineMark) + " " + std::string(kPathAttribute) + "=" + Quoted(path) + ">";
}

std::string FolderLine(std::string_view relative_path) {
  return std::string(kFolderLineMark) + " " + std::string(kPathAttribute) + "=" + Quoted(relative_path) + ">";
}

std::string FileLine(std::string_view relative_path, std::string_view size_text, std::string_view info) {
  return std::string(kFileLineMark) + " " + std::string(kPathAttribute) + "=" + Quoted(relative_path) + " " +
         std::string(kSizeAttribute) + "=" + Quoted(size_text) + " " + std::string(kInfoAttribute) + "=" +
         Quoted(info) + ">";
}

std::string SizeText(std::int64_t bytes) { return CountWithNoun(bytes, "байт"_cpv, "байта"_cpv, "байт"_cpv); }

LineIndex FindLineForward(std::string_view text, const LineList& lines, LineIndex start) {
  const auto count = static_cast<LineIndex>(lines.size());
  for (LineIndex i = start; i < count; ++i) {
    if (lines[static_cast<std::size_t>(i)].find(text) != std::string::npos) return i;
  }
  return count;
}

LineIndex FindLineBackward(std::string_view text, const LineList& lines, LineIndex start) {
  for (LineIndex i = start; i >= 0; --i) {
    if (lines[static_cast<std::size_t>(i)].find(text) != std::string::npos) return i;
  }
  return start;
}

std::int64_t SizeOfFileLine(std::string_view line) {
  const std::string size = GetAttribute(line, kFileTag, kSizeAttribute);
  const std::size_t unit = size.find(kSizeUnit);
  if (unit == std::string::npos) return 0;
  return ParseInteger(std::string_view(size).substr(0, unit));
}

}  // namespace copier
