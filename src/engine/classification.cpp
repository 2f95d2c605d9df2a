#include "engine/classification.h"

#include <algorithm>
#include <cstddef>

#include "common/paths.h"
#include "common/strings.h"
#include "job/tag_line.h"

namespace copier {

namespace {

bool IsWildcard(char c) {
  return c == '*' || c == '?';
}

// Anchors the pattern only where the user gave a wildcard at an end; the empty pattern takes every name.
std::string PreparedPattern(std::string_view pattern) {
  std::string prepared = LowerCase1251(pattern);
  if (prepared.empty()) return "*";
  if (!IsWildcard(prepared.front())) prepared.insert(0, 1, '*');
  if (!IsWildcard(prepared.back())) prepared.push_back('*');
  return prepared;
}

// Positions below are 1-based and shared by the pattern and the name being rewritten, so that after a
// wildcard has been written into the name both texts line up again at the same position.

// The position of the nearest wildcard after `star`, or `star` itself when there is none.
std::size_t NextWildcardPosition(const std::string& pattern, std::size_t star) {
  const std::size_t found = pattern.find_first_of("*?", star);
  return found == std::string::npos ? star : found + 1;
}

// Replaces the part of the name that the star at `star` stands for by "*": everything up to the first
// occurrence of the run of literal characters that follows the star, or the whole rest of the name when
// the star is followed by another wildcard or by nothing.
void RewriteStar(const std::string& pattern, std::size_t star, std::size_t next_wildcard, std::string& name) {
  const std::size_t run_length = next_wildcard > star + 1 ? next_wildcard - star - 1 : 0;
  std::size_t run_start = name.size() + 1;
  if (run_length > 0) {
    const std::size_t found = name.find(std::string_view(pattern).substr(star, run_length), star - 1);
    run_start = found == std::string::npos ? star - 1 : found + 1;
  }
  if (run_start > star) name.erase(star - 1, run_start - star);
  name.insert(std::min(star - 1, name.size()), 1, '*');
}

void RewriteQuestionMark(std::size_t position, std::string& name) {
  if (name.size() < position) {
    name.push_back('?');
  } else {
    name[position - 1] = '?';
  }
}

void MarkMatchingFiles(EngineState& state, std::string_view verdict, std::string_view pattern_list) {
  state.Driver.CurrentPass = verdict;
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
  const std::string pattern = PreparedPattern(pattern_text);
  std::string name = LowerCase1251(name_text);
  for (std::size_t i = 1; i <= pattern.size(); ++i) {
    if (pattern[i - 1] == '*') {
      const std::size_t next_wildcard = NextWildcardPosition(pattern, i);
      RewriteStar(pattern, i, next_wildcard, name);
      if (i >= pattern.size()) break;
      // The literals after the star were consumed with it; go on at the wildcard that ends them.
      i = next_wildcard - 1;
    } else if (pattern[i - 1] == '?') {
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
