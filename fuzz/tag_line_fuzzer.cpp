// Tag lines come from job files written by hand. Input, one field a line: a tag name, an attribute name, a
// new value, a line to read, then attributes "name=value" from which a line in the written form is built.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/strings.h"
#include "fuzz_support.h"
#include "job/tag_line.h"

namespace copier::fuzz {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

std::string Without(std::string_view text, std::string_view dropped) {
  std::string kept;
  for (const char c : text) {
    if (dropped.find(c) == std::string_view::npos) kept += c;
  }
  return kept;
}

// The start of every non-overlapping occurrence of `search` in `text`, from left to right, whatever the
// letter case: the occurrences that SetAttribute replaces.
std::vector<std::size_t> Occurrences(std::string_view text, std::string_view search) {
  const std::string folded_text = LowerCase1251(text);
  const std::string folded_search = LowerCase1251(search);
  std::vector<std::size_t> found;
  for (std::size_t at = folded_text.find(folded_search); at != std::string::npos;
       at = folded_text.find(folded_search, at + folded_search.size())) {
    found.push_back(at);
  }
  return found;
}

// The tag found as a whole word: the first "<" followed by the tag name and a blank or ">".
std::size_t TagPositionByScan(std::string_view line, std::string_view tag) {
  const std::string opening = "<" + LowerCase1251(tag);
  for (std::size_t at = 0; at + opening.size() < line.size(); ++at) {
    const char after = line[at + opening.size()];
    if ((after == ' ' || after == '>') && LowerCase1251(line.substr(at, opening.size())) == opening) {
      return at + 1;
    }
  }
  return 0;
}

// The texts SetAttribute looks for and writes: the attribute as it was read, and in double quotes.
std::pair<std::string, std::string> OldAndNewText(const QuotedValue& current, std::string_view attribute,
                                                  std::string_view value) {
  const std::string name = " " + std::string(attribute) + "=";
  const std::string quote = current.quote == ' ' ? "" : std::string(1, current.quote);
  return {name + quote + current.value + quote, name + "\"" + std::string(value) + "\""};
}

void CheckReading(std::string_view line, std::string_view tag, std::string_view attribute) {
  const std::size_t position = TagPosition(line, tag);
  Check(position == TagPositionByScan(line, tag), "TagPosition finds the first whole tag name");
  const QuotedValue read = GetAttributeQuoted(line, tag, attribute);
  Check(read.quote == '"' || read.quote == '\'' || read.quote == ' ', "the quote is one of the three");
  Check(position > 0 || (read.value.empty() && read.quote == ' '), "without the tag nothing is read");
  Check(read.value.find(read.quote) == std::string::npos, "a value never holds its own quote");
  Check(line.find(read.value) != std::string_view::npos, "a value is a piece of the line");
  Check(GetAttribute(line, tag, attribute) == read.value, "GetAttribute is the value of GetAttributeQuoted");
}

// Writing back the value just read changes the line exactly when some occurrence of the old text does not
// already read as the new one: an unquoted or apostrophe-quoted value, or an occurrence in other letter
// case, is rewritten; an attribute that is read but has no blank before its name is left alone.
void CheckWritingBackTheSameValue(std::string_view line, std::string_view tag, std::string_view attribute) {
  const QuotedValue read = GetAttributeQuoted(line, tag, attribute);
  const auto [old_text, new_text] = OldAndNewText(read, attribute, read.value);
  bool all_already_new = true;
  for (const std::size_t at : Occurrences(line, old_text)) {
    if (line.substr(at, old_text.size()) != new_text) all_already_new = false;
  }
  const std::string written = SetAttribute(line, tag, attribute, read.value);
  Check((written == line) == all_already_new, "writing back the value read changes only what it must");
}

void CheckSettingANewValue(std::string_view line, std::string_view tag, std::string_view attribute,
                           std::string_view value) {
  const QuotedValue read = GetAttributeQuoted(line, tag, attribute);
  const auto [old_text, new_text] = OldAndNewText(read, attribute, value);
  const std::size_t count = Occurrences(line, old_text).size();
  const std::string written = SetAttribute(line, tag, attribute, value);
  Check(written.size() + count * old_text.size() == line.size() + count * new_text.size(),
        "every occurrence of the old text, and nothing else, becomes the new text");
}

std::string WrittenLine(std::string_view tag, const Attributes& attributes) {
  std::string line = "<" + std::string(tag);
  for (const auto& [name, value] : attributes)
    line += " " + name + "=\"" + value + "\"";
  return line + ">";
}

// The first attribute whose name matches wins.
const std::pair<std::string, std::string>* FirstNamed(const Attributes& attributes, std::string_view name) {
  for (const auto& attribute : attributes) {
    if (LowerCase1251(attribute.first) == LowerCase1251(name)) return &attribute;
  }
  return nullptr;
}

// A line in the written form reads back every value it was built with, and setting an attribute gives the
// line built with the new value, as long as the old text does not also stand elsewhere in the line.
void CheckWrittenForm(std::string_view tag, const Attributes& attributes, std::string_view attribute,
                      std::string_view value) {
  if (tag.empty()) return;
  const std::string line = WrittenLine(tag, attributes);
  for (const auto& written : attributes) {
    const QuotedValue read = GetAttributeQuoted(line, tag, written.first);
    Check(read.value == FirstNamed(attributes, written.first)->second && read.quote == '"',
          "a written line reads back its values");
  }
  const auto* named = FirstNamed(attributes, attribute);
  const std::string written = SetAttribute(line, tag, attribute, value);
  if (named == nullptr) {
    Check(written == line, "a missing attribute is never added");
    return;
  }
  const auto [old_text, new_text] = OldAndNewText(GetAttributeQuoted(line, tag, attribute), attribute, value);
  if (Occurrences(line, old_text).size() != 1) return;
  Attributes changed = attributes;
  changed[static_cast<std::size_t>(named - attributes.data())] = {std::string(attribute), std::string(value)};
  Check(written == WrittenLine(tag, changed), "setting an attribute rewrites it alone");
  Check(GetAttribute(written, tag, attribute) == value, "a value set is read back");
}

}  // namespace
}  // namespace copier::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace copier::fuzz;
  Fields fields(AsText(data, size));
  const std::string_view tag = fields.Next();
  const std::string_view attribute = fields.Next();
  const std::string_view value = fields.Next();
  const std::string_view line = fields.Next();
  CheckReading(line, tag, attribute);
  CheckWritingBackTheSameValue(line, tag, attribute);
  CheckSettingANewValue(line, tag, attribute, value);

  Attributes attributes;
  while (!fields.AtEnd()) {
    const std::string_view pair = fields.Next();
    const std::size_t equals = pair.find('=');
    const std::string_view pair_value = equals == std::string_view::npos ? "" : pair.substr(equals + 1);
    attributes.emplace_back(Without(pair.substr(0, equals), " "), Without(pair_value, "\""));
  }
  CheckWrittenForm(Without(tag, " >"), attributes, Without(attribute, " ="), Without(value, "\""));
  return 0;
}
