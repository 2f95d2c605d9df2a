/*
 * Builds and reads the lines of a job list. Every writer goes through TagLine, which puts
 * double-quoted attributes after a line mark. KindOfLine classifies a line by the first mark found
 * at any "<", and the forward and backward searches walk a list by text or by kind. SizeOfFileLine
 * reads back the number that SizeText writes. DecodeJobFileLines converts a job file that reads as
 * UTF-8 into the Windows-1251 lines the rest of the code expects.
 */
#include "job/job_list.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "common/formatting.h"
#include "job/tag_line.h"
#include "platform/name_escape.h"

namespace copier {

namespace {

// The unit that ends the number of a size text, "байт" and "байта" alike. Named here rather than written
// inline: clang 14 crashes while checking a const local initialised from a call with the literal in place.
constexpr std::string_view kSizeUnit = " байт"_cpv;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A line is built in place: the scan makes one for every file, and a chain of "+" would copy it once a
// piece.
std::string TagLine(std::string_view mark,
                    std::initializer_list<std::pair<std::string_view, std::string_view>> attributes) {
  // One byte is for the closing ">". Each attribute adds four bytes beyond its name and value: the
  // leading space, "=" and two quotes, so a 4-byte name with a 1-byte value adds 9.
  std::size_t size = mark.size() + 1;
  for (const auto& [name, value] : attributes)
    size += name.size() + value.size() + 4;
  std::string line;
  line.reserve(size);
  line += mark;
  for (const auto& [name, value] : attributes)
    AppendAttribute(line, name, value);
  line += '>';
  return line;
}

}  // namespace

std::string SourceLine(std::string_view path) {
  return TagLine(kSourceLineMark, {{kPathAttribute, path}});
}

std::string DestinationLine(std::string_view path) {
  return TagLine(kDestinationLineMark, {{kPathAttribute, path}});
}

std::string FolderLine(std::string_view relative_path) {
  return TagLine(kFolderLineMark, {{kPathAttribute, relative_path}});
}

std::string FileLine(std::string_view relative_path, std::string_view size_text, std::string_view info) {
  return TagLine(kFileLineMark,
                 {{kPathAttribute, relative_path}, {kSizeAttribute, size_text}, {kInfoAttribute, info}});
}

std::string SizeText(std::int64_t bytes) {
  return CountWithNoun(bytes, "байт"_cpv, "байта"_cpv, "байт"_cpv);
}

LineKind KindOfLine(std::string_view line) {
  static constexpr std::pair<std::string_view, LineKind> kOpenings[] = {
      {kSourceLineMark, LineKind::Source},     {kDestinationLineMark, LineKind::Destination},
      {kFolderLineMark, LineKind::Folder},     {kFileLineMark, LineKind::File},
      {kQuestionLineMark, LineKind::Question},
  };
  // Each "<" is tried in turn from the left, so a mark that appears later, inside a path
  // placeholder, never outranks the line's own tag. At one position, the first opening in the
  // table that matches wins.
  for (std::size_t open = line.find('<'); open != std::string_view::npos; open = line.find('<', open + 1)) {
    const std::string_view rest = line.substr(open);
    for (const auto& [opening, kind] : kOpenings) {
      if (rest.starts_with(opening)) return kind;
    }
  }
  return LineKind::None;
}

namespace {

template <typename Matches>
LineIndex FindForward(const LineList& lines, LineIndex start, Matches matches) {
  const auto count = static_cast<LineIndex>(lines.size());
  for (LineIndex i = start; i < count; ++i) {
    if (matches(lines[static_cast<std::size_t>(i)])) return i;
  }
  // The list's count, one past the last index, means no match; a start at or past the end gives it
  // at once.
  return count;
}

template <typename Matches>
LineIndex FindBackward(const LineList& lines, LineIndex start, Matches matches) {
  // The first step reads lines[start], so a non-negative start must index a line; a negative start
  // finds nothing.
  for (LineIndex i = start; i >= 0; --i) {
    if (matches(lines[static_cast<std::size_t>(i)])) return i;
  }
  // A miss and a match at start give the same index, so a caller must test that line to tell them
  // apart.
  return start;
}

}  // namespace

LineIndex FindLineForward(std::string_view text, const LineList& lines, LineIndex start) {
  return FindForward(lines, start, [text](std::string_view line) { return line.find(text) != line.npos; });
}

LineIndex FindLineBackward(std::string_view text, const LineList& lines, LineIndex start) {
  return FindBackward(lines, start, [text](std::string_view line) { return line.find(text) != line.npos; });
}

LineIndex FindLineForward(LineKind kind, const LineList& lines, LineIndex start) {
  return FindForward(lines, start, [kind](std::string_view line) { return KindOfLine(line) == kind; });
}

LineIndex FindLineBackward(LineKind kind, const LineList& lines, LineIndex start) {
  return FindBackward(lines, start, [kind](std::string_view line) { return KindOfLine(line) == kind; });
}

std::int64_t SizeOfFileLine(std::string_view line) {
  const std::string size = GetAttribute(line, kFileTag, kSizeAttribute);
  // Both unit forms, " байт" and " байта", begin with kSizeUnit, so the number is the text before
  // it: "1022 байта" gives 1022.
  const std::size_t unit = size.find(kSizeUnit);
  // A line without the file tag, without the size attribute, or with a size lacking the unit reads
  // as 0.
  if (unit == std::string::npos) return 0;
  return ParseInteger(std::string_view(size).substr(0, unit));
}

namespace {

// Whether the lines read as UTF-8 rather than as Windows-1251.
bool IsUtf8JobFile(const LineList& lines) {
  // A leading mark decides alone, and no other line is checked.
  if (!lines.empty() && lines.front().starts_with(kByteOrderMark)) return true;
  bool multi_byte = false;
  for (const std::string& line : lines) {
    // One ill-formed line makes the whole file count as Windows-1251.
    if (!IsWellFormedUtf8(line)) return false;
    multi_byte = multi_byte || std::any_of(line.begin(), line.end(), [](char c) { return (c & 0x80) != 0; });
  }
  // Text made only of ASCII bytes is the same in both encodings, so it is left as it is.
  return multi_byte;
}

}  // namespace

void DecodeJobFileLines(LineList& lines) {
  if (!IsUtf8JobFile(lines)) return;
  // This is reached only with a non-empty list, because an empty one holds no high byte and
  // IsUtf8JobFile answered false. The mark is cut off before conversion so that it does not stay
  // in the first line.
  if (lines.front().starts_with(kByteOrderMark)) lines.front().erase(0, kByteOrderMark.size());
  for (std::string& line : lines)
    line = HeldFromUtf8JobText(line);
}

}  // namespace copier
