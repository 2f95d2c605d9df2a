/*
 * Reads and rewrites the attributes of tag lines. TagPosition finds the tag as a whole word, and
 * GetAttributeQuoted walks the name=value pairs after it, noting which quote each value used.
 * SetAttribute rebuilds the old pair in that quote so it can be replaced by the double-quoted pair
 * AppendAttribute writes.
 */
#include "job/tag_line.h"

#include <algorithm>

#include "common/strings.h"

namespace copier {

namespace {

char QuoteAt(std::string_view text, std::size_t at) {
  // A space stands for "unquoted", which makes ValueEnd stop the value at the next space.
  return at < text.size() && (text[at] == '"' || text[at] == '\'') ? text[at] : ' ';
}

// An unquoted value, or a quoted one without its closing quote, ends before the tag's ">" or "/>".
std::size_t ValueEnd(std::string_view text, char quote) {
  const std::size_t closing = text.find(quote);
  if (closing != std::string_view::npos) return closing;
  // For an unquoted "5>" there is no space and '>' is at 1, so the value is "5".
  return std::min({text.find('>'), text.find("/>"), text.size()});
}

}  // namespace

// Compared in place rather than on a lower-cased copy of the line: every walker of a job list asks this
// of every line, often several times.
std::size_t TagPosition(std::string_view line, std::string_view tag) {
  for (std::size_t open = line.find('<'); open != std::string_view::npos; open = line.find('<', open + 1)) {
    const std::string_view rest = line.substr(open + 1);
    // Every later "<" leaves even less text, so none of them can hold the tag either.
    if (rest.size() <= tag.size()) return 0;
    const char after = rest[tag.size()];
    // The answer, open + 1, is also the 0-based index of the tag name; the caller adds the tag's
    // length to it.
    if ((after == ' ' || after == '>') && EqualIgnoringCase(rest.substr(0, tag.size()), tag)) return open + 1;
  }
  return 0;
}

QuotedValue GetAttributeQuoted(std::string_view line, std::string_view tag, std::string_view attribute) {
  QuotedValue result;
  const std::size_t position = TagPosition(line, tag);
  if (position == 0) return result;
  std::string_view rest = line.substr(position + tag.size());
  while (true) {
    while (!rest.empty() && rest.front() == ' ')
      rest.remove_prefix(1);
    const std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos) return result;
    const bool matches = EqualIgnoringCase(rest.substr(0, equals), attribute);
    result.quote = QuoteAt(rest, equals + 1);
    // Skips the "=" and, for a quoted value, the opening quote, so rest starts at the value
    // itself.
    rest.remove_prefix(equals + 1 + (result.quote == ' ' ? 0 : 1));
    if (matches) {
      result.value = std::string(rest.substr(0, ValueEnd(rest, result.quote)));
      return result;
    }
    // A value that does not match is skipped past its closing quote or next space. For `a="x y"
    // b=1>`, rest `x y" b=1>` loses everything up to the quote, and the next pass reads b.
    const std::size_t closing = rest.find(result.quote);
    if (closing == std::string_view::npos) return result;
    rest.remove_prefix(closing + 1);
    if (rest.empty()) return result;
  }
}

std::string GetAttribute(std::string_view line, std::string_view tag, std::string_view attribute) {
  return GetAttributeQuoted(line, tag, attribute).value;
}

void AppendAttribute(std::string& line, std::string_view name, std::string_view value, char quote) {
  line += ' ';
  line += name;
  line += '=';
  if (quote != ' ') line += quote;
  line += value;
  if (quote != ' ') line += quote;
}

std::string SetAttribute(std::string_view line, std::string_view tag, std::string_view attribute,
                         std::string_view value) {
  const QuotedValue current = GetAttributeQuoted(line, tag, attribute);
  std::string old_text;
  // The pair is rebuilt with the quote it was read with, so the old text spells it the way the
  // line holds it.
  AppendAttribute(old_text, attribute, current.value, current.quote);
  std::string new_text;
  AppendAttribute(new_text, attribute, value);
  return ReplaceText(line, old_text, new_text, false);
}

}  // namespace copier
