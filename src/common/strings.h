// Texts of the Windows-1251 code page: the program's own case folding and its replace, search and trim
// routines.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace copier {

// Only A..Z and А..Я fold; Ё and ё, like every other byte, stay as they are.
char LowerCase1251(char c);
std::string LowerCase1251(std::string_view text);
std::string UpperCase1251(std::string_view text);
bool HasUpperCase(std::string_view text);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// Removes leading and trailing blanks (byte 32 only; tabs stay).
std::string TrimSpaces(std::string_view text);

// The pieces between the CR LF pairs of a text; a text without one is one piece.
std::vector<std::string_view> SplitAtCrLf(std::string_view text);

// Replaces every occurrence of `search`, left to right; an inserted replacement is never searched again.
// Without `exact`, occurrences are found whatever the letter case and the replacement keeps its own.
std::string ReplaceText(std::string_view text, std::string_view search, std::string_view replacement,
                        bool exact);
std::string RemoveText(std::string_view text, std::string_view search);

// An empty item never counts as contained; an empty list gives false.
bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> items);
bool EqualsAny(std::string_view text, std::initializer_list<std::string_view> items);
bool IntInList(std::int32_t value, std::initializer_list<std::int32_t> items);
// The list must not be empty.
std::int32_t MaxOf(std::initializer_list<std::int32_t> items);
std::int32_t MinOf(std::initializer_list<std::int32_t> items);

}  // namespace copier
