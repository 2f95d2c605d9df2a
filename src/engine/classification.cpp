#include "engine/classification.h"

#include <algorithm>
#include <cstddef>

#include "common/paths.h"
#include "common/strings.h"
#include "job/tag_line.h"
#include "platform/name_escape.h"

namespace copier {

namespace {

bool IsWildcard(char32_t c) {
  return c == U'*' || c == U'?';
}

// Only A-Z and А-Я fold, as everywhere else in the program.
char32_t FoldedLetter(char32_t c) {
  const bool latin = c >= U'A' && c <= U'Z';
  const bool cyrillic = c >= U'\u0410' && c <= U'\u042F';
  return latin || cyrillic ? c + 0x20 : c;
}

// The characters of a held text, letters folded: an escape is one character, so that "x" or "E9" never
// matches inside "&#xE9;" and "?" stands for a whole "é".
std::u32string FoldedCharacters(std::string_view held) {
  std::u32string characters;
  characters.reserve(held.size());
  for (std::size_t at = 0; at < held.size();) {
    const HeldCharacter c = CharacterAt(held, at);
    characters.push_back(FoldedLetter(c.value));
    at += c.length;
  }
  return characters;
}

// Anchors the pattern only where the user gave a wildcard at an end; the empty pattern takes every name.
std::u32string PreparedPattern(std::string_view pattern) {
  std::u32string prepared = FoldedCharacters(pattern);
  if (prepared.empty()) return U"*";
  if (!IsWildcard(prepared.front())) prepared.insert(0, 1, U'*');
  if (!IsWildcard(prepared.back())) prepared.push_back(U'*');
  return prepared;
}

// Positions below are 1-based and shared by the pattern and the name being rewritten, so that after a
// wildcard has been written into the name both texts line up again at the same position.

// The position of the nearest wildcard after `star`, or `star` itself when there is none.
std::size_t NextWildcardPosition(const std::u32string& pattern, std::size_t star) {
  const std::size_t found = pattern.find_first_of(U"*?", star);
  return found == std::u32string::npos ? star : found + 1;
}

// Replaces the part of the name that the star at `star` stands for by "*": everything up to the first
// occurrence of the run of literal characters that follows the star, or the whole rest of the name when
// the star is followed by another wildcard or by nothing.
void RewriteStar(const std::u32string& pattern, std::size_t star, std::size_t next_wildcard,
                 std::u32string& name) {
  const std::size_t run_length = next_wildcard > star + 1 ? next_wildcard - star - 1 : 0;
  std::size_t run_start = name.size() + 1;
  if (run_length > 0) {
    const std::size_t found = name.find(std::u32string_view(pattern).substr(star, run_length), star - 1);
    run_start = found == std::u32string::npos ? star - 1 : found + 1;
  }
  if (run_start > star) name.erase(star - 1, run_start - star);
  name.insert(std::min(star - 1, name.size()), 1, U'*');
}

void RewriteQuestionMark(std::size_t position, std::u32string& name) {
  if (name.size() < position) {
    name.push_back(U'?');
  } else {
    name[position - 1] = U'?';
  }
}

void MarkMatchingFiles(EngineState& state, std::string_view verdict, std::string_view pattern_list) {
  state.Driver.CurrentPass = verdict;
  if (pattern_list.empty()) return;
  for (std::string& line : state.JobList) {
    if (!GetAttribute(line, kFileTag, kInfoAttribute).empty()) continue;
    if (MatchesPatternList(line, pattern_list)) line = SetAttribute(line, kFileTag, kInfoAttribute, verdict);
  }
}

}  // namespace

std::string JoinWithBars(std::string_view field_text) {
  return ReplaceText(field_text, "\r\n", "|", true);
}

std::string SplitAtBars(std::string_view stored_list) {
  return ReplaceText(stored_list, "|", "\r\n", true);
}

bool MatchesPattern(std::string_view pattern_text, std::string_view name_text) {
  const std::u32string pattern = PreparedPattern(pattern_text);
  std::u32string name = FoldedCharacters(name_text);
  for (std::size_t i = 1; i <= pattern.size(); ++i) {
    if (pattern[i - 1] == U'*') {
      const std::size_t next_wildcard = NextWildcardPosition(pattern, i);
      RewriteStar(pattern, i, next_wildcard, name);
      if (i >= pattern.size()) break;
      // The literals after the star were consumed with it; go on at the wildcard that ends them.
      i = next_wildcard - 1;
    } else if (pattern[i - 1] == U'?') {
      RewriteQuestionMark(i, name);
    }
  }
  return name == pattern;
}

bool MatchesPatternList(std::string_view line, std::string_view pattern_list) {
  const std::string path = GetAttribute(line, kFileTag, kPathAttribute);
  if (path.empty()) return false;
  const std::string name = FileNamePart(path);
  std::string_view remaining = pattern_list;
  while (!remaining.empty()) {
    const std::size_t bar = remaining.find('|');
    if (MatchesPattern(remaining.substr(0, bar), name)) return true;
    remaining = bar == std::string_view::npos ? std::string_view() : remaining.substr(bar + 1);
  }
  return false;
}

void ClassifyFiles(EngineState& state) {
  MarkMatchingFiles(state, kVerdictForbidden, GetKeyValue(state.SettingsLines, kForbiddenPatternsKey, ""));
  MarkMatchingFiles(state, kVerdictPriority, GetKeyValue(state.SettingsLines, kPriorityPatternsKey, ""));
  state.Driver.CurrentPass.clear();
}

}  // namespace copier
