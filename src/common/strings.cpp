#include "common/strings.h"

#include <algorithm>

namespace copier {

namespace {

bool IsUpper(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDF);
}

bool IsLower(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 'a' && byte <= 'z') || byte >= 0xE0;
}

// Small and capital letters of both alphabets lie 32 apart.
constexpr char kCaseDistance = 32;

char UpperCase1251(char c) {
  return IsLower(c) ? static_cast<char>(c - kCaseDistance) : c;
}

}  // namespace

// Most texts compared meet in the same case: equal bytes need no lowering.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return x == y || LowerCase1251(x) == LowerCase1251(y);
         });
}

char LowerCase1251(char c) {
  return IsUpper(c) ? static_cast<char>(c + kCaseDistance) : c;
}

std::string LowerCase1251(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    c = LowerCase1251(c);
  return result;
}

std::string UpperCase1251(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    c = UpperCase1251(c);
  return result;
}

bool HasUpperCase(std::string_view text) {
  return std::any_of(text.begin(), text.end(), IsUpper);
}

std::string TrimSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::vector<std::string_view> SplitAtCrLf(std::string_view text) {
  std::vector<std::string_view> pieces;
  while (true) {
    const std::size_t line_break = text.find("\r\n");
    pieces.push_back(text.substr(0, line_break));
    if (line_break == std::string_view::npos) return pieces;
    text.remove_prefix(line_break + 2);
  }
}

namespace {

// Where `search` first stands at or after `from`; only a place whose first letter matches is compared
// whole, which every tag line's change of a verdict goes through.
std::size_t FindText(std::string_view text, std::string_view search, std::size_t from, bool exact) {
  if (exact) return text.find(search, from);
  const char first = LowerCase1251(search.front());
  // A first character that is no letter is only ever itself, and the search can jump from one to the next.
  const bool caseless = UpperCase1251(first) == first;
  for (std::size_t at = from; at + search.size() <= text.size(); ++at) {
    if (caseless) {
      at = text.find(first, at);
      if (at == std::string_view::npos || at + search.size() > text.size()) break;
    }
    if (LowerCase1251(text[at]) == first && EqualIgnoringCase(text.substr(at, search.size()), search))
      return at;
  }
  return std::string_view::npos;
}

}  // namespace

std::string ReplaceText(std::string_view text, std::string_view search, std::string_view replacement,
                        bool exact) {
  if (search.empty()) return std::string(text);
  std::string result;
  // Room for one replacement, which is what most calls make.
  result.reserve(text.size() + replacement.size());
  std::size_t at = 0;
  for (std::size_t found = FindText(text, search, 0, exact); found != std::string_view::npos;
       found = FindText(text, search, at, exact)) {
    result.append(text.substr(at, found - at));
    result.append(replacement);
    at = found + search.size();
  }
  result.append(text.substr(at));
  return result;
}

std::string RemoveText(std::string_view text, std::string_view search) {
  return ReplaceText(text, search, "", false);
}

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> items) {
  return std::any_of(items.begin(), items.end(), [text](std::string_view item) {
    return !item.empty() && text.find(item) != std::string_view::npos;
  });
}

bool EqualsAny(std::string_view text, std::initializer_list<std::string_view> items) {
  return std::find(items.begin(), items.end(), text) != items.end();
}

bool IntInList(std::int32_t value, std::initializer_list<std::int32_t> items) {
  return std::find(items.begin(), items.end(), value) != items.end();
}

std::int32_t MaxOf(std::initializer_list<std::int32_t> items) {
  return std::max(items);
}

std::int32_t MinOf(std::initializer_list<std::int32_t> items) {
  return std::min(items);
}

}  // namespace copier
