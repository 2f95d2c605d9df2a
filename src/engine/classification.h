// Name lists: the wildcard patterns that pick the files to handle first and the files to leave out, and
// the marking of the job list's file lines by them.
#pragma once

#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "platform/cp1251.h"

namespace copier {

// Where the settings file keeps the two lists, each one text with "|" between the patterns.
inline constexpr std::string_view kPriorityPatternsKey = "Список файлов для поиска="_cpv;
inline constexpr std::string_view kForbiddenPatternsKey = "Список файлов для запрета="_cpv;

// A pattern field (one pattern per CR LF line) to its stored form and back; a lone CR or LF stays.
std::string JoinWithBars(std::string_view field_text);
std::string SplitAtBars(std::string_view stored_list);

// "*" stands for a run of characters and "?" for one, letters compare without regard to case; a pattern
// is anchored only at an end where the user put a wildcard, so "abc" matches every name containing abc.
// Each star takes the first occurrence of the text after it and never tries a later one. Both texts are
// compared as the characters they hold, an escape being one: "*é*" matches "Café" and "*x*" does not,
// though the name is held as "Caf&#xE9;".
bool MatchesPattern(std::string_view pattern, std::string_view name);

// Whether the line is a file line whose name matches a pattern of the list. An empty piece between bars
// is an empty pattern, which matches every name; a bar at the very end adds nothing.
bool MatchesPatternList(std::string_view line, std::string_view pattern_list);

// Marks the unmarked file lines of the job list: forbidden ones first, so that a file on both lists is
// left out, then priority ones. Verdicts already present are kept.
void ClassifyFiles(EngineState& state);

}  // namespace copier
