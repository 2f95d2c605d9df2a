// Tag lines: "<Tag name=\"value\" ...>", written in one form and read tolerantly. Tag and attribute names
// compare without regard to letter case; values are returned exactly as they stand.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace copier {

// The 1-based position of the "<" that opens the tag as a whole word, or 0.
std::size_t TagPosition(std::string_view line, std::string_view tag);

struct QuotedValue {
  std::string value;
  // '"', '\'' or ' ' for an unquoted value; when nothing was found, the quote of the last attribute
  // skipped.
  char quote = ' ';
};

QuotedValue GetAttributeQuoted(std::string_view line, std::string_view tag, std::string_view attribute);
std::string GetAttribute(std::string_view line, std::string_view tag, std::string_view attribute);
// Appends " name=" and the value in the quote ('"', '\'', or ' ' for none).
void AppendAttribute(std::string& line, std::string_view name, std::string_view value, char quote = '"');
// Rewrites the attribute in double quotes; never adds a missing attribute.
std::string SetAttribute(std::string_view line, std::string_view tag, std::string_view attribute,
                         std::string_view value);

}  // namespace copier
