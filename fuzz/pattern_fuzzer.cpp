// Name patterns come from the settings file and from whatever the user types, names from the system, both
// held with escapes. Input, one field a line: a pattern, a file name, a pattern list, and a folder to put
// the file in.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/paths.h"
#include "common/strings.h"
#include "engine/classification.h"
#include "fuzz_support.h"
#include "job/job_list.h"
#include "platform/cp1251.h"
#include "platform/name_escape.h"

namespace copier::fuzz {
namespace {

bool HasAny(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

// With stars alone, and never two in a row, a pattern is a chain of texts that must stand in the name in
// this order without overlapping; each star takes the first place where the next text stands, and that is
// never a wrong choice when stars are the only wildcards.
bool ContainsInOrder(std::string_view pattern, std::string_view name) {
  const std::string folded_name = LowerCase1251(name);
  const std::string folded_pattern = LowerCase1251(pattern);
  std::size_t from = 0;
  std::size_t start = 0;
  while (start <= folded_pattern.size()) {
    const std::size_t star = std::min(folded_pattern.find('*', start), folded_pattern.size());
    const std::string_view run = std::string_view(folded_pattern).substr(start, star - start);
    if (!run.empty()) {
      const std::size_t found = folded_name.find(run, from);
      if (found == std::string::npos) return false;
      from = found + run.size();
    }
    start = star + 1;
  }
  return true;
}

bool HoldsEscape(std::string_view text) {
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
    if (EscapeAt(text, at)) return true;
  }
  return false;
}

struct PlainTexts {
  std::string pattern;
  std::string name;
};

// The two texts with each escape written as one plain byte: the byte that spells its character where the
// code page has one, else a byte that neither text holds, the same for the same character. Nothing when
// there are too few such bytes, or when the bytes put in open escapes of their own.
std::optional<PlainTexts> WithEscapesAsPlainBytes(std::string_view pattern, std::string_view name) {
  std::array<bool, 256> used{};
  for (const std::string_view text : {pattern, name}) {
    for (std::size_t at = 0; at < text.size();) {
      const HeldCharacter c = CharacterAt(text, at);
      const char byte = c.length == 1 ? text[at] : cp1251_detail::ByteOf(c.value);
      if (c.length == 1 || byte != kUnspellable) used[static_cast<unsigned char>(byte)] = true;
      at += c.length;
    }
  }
  // Control characters and signs: nothing folds them, and no rule of the matcher reads them.
  std::vector<char> free;
  for (int byte = 1; byte < 256; ++byte) {
    const bool neutral = byte < 0x20 || (byte >= 0x80 && byte < 0xC0 && byte != 0x98);
    if (neutral && !used[static_cast<std::size_t>(byte)]) free.push_back(static_cast<char>(byte));
  }
  std::map<char32_t, char> chosen;
  const auto plain = [&](std::string_view text) -> std::optional<std::string> {
    std::string copy;
    for (std::size_t at = 0; at < text.size();) {
      const HeldCharacter c = CharacterAt(text, at);
      char byte = c.length == 1 ? text[at] : cp1251_detail::ByteOf(c.value);
      if (c.length > 1 && byte == kUnspellable) {
        if (!chosen.contains(c.value)) {
          if (chosen.size() == free.size()) return std::nullopt;
          chosen[c.value] = free[chosen.size()];
        }
        byte = chosen[c.value];
      }
      copy += byte;
      at += c.length;
    }
    if (HoldsEscape(copy)) return std::nullopt;
    return copy;
  };
  auto plain_pattern = plain(pattern);
  auto plain_name = plain(name);
  if (!plain_pattern || !plain_name) return std::nullopt;
  return PlainTexts{std::move(*plain_pattern), std::move(*plain_name)};
}

void CheckPattern(std::string_view pattern, std::string_view name) {
  Check(MatchesPattern("*", name) && MatchesPattern("", name), "\"*\" and the empty pattern match every name");
  const bool matches = MatchesPattern(pattern, name);
  Check(MatchesPattern(UpperCase1251(pattern), LowerCase1251(name)) == matches &&
            MatchesPattern(LowerCase1251(pattern), UpperCase1251(name)) == matches,
        "letter case does not matter");
  if (const auto plain = WithEscapesAsPlainBytes(pattern, name)) {
    Check(MatchesPattern(plain->pattern, plain->name) == matches,
          "an escape matches as the one character it stands for");
  }
  // The byte-wise rules below hold for texts of plain characters; the rule above carries them to escapes.
  if (HoldsEscape(pattern) || HoldsEscape(name)) return;
  if (!pattern.empty() && !HasAny(pattern, "*?")) {
    Check(matches == (LowerCase1251(name).find(LowerCase1251(pattern)) != std::string::npos),
          "a pattern without wildcards matches the names that contain it");
  }
  if (!HasAny(pattern, "?") && pattern.find("**") == std::string_view::npos) {
    Check(matches == ContainsInOrder(pattern, name), "stars match the texts between them in order");
  }
  if (!pattern.empty() && pattern.find_first_not_of('?') == std::string_view::npos) {
    Check(matches == (name.size() <= pattern.size()), "question marks alone match names no longer than they");
  }
}

// A list is the patterns between its bars, tried in turn on the name of a file line alone.
void CheckList(std::string_view pattern, std::string_view name, std::string_view list, std::string_view folder) {
  const std::string safe_name = RemoveText(RemoveText(RemoveText(name, "\""), "\\"), "/");
  const std::string safe_folder = RemoveText(folder, "\"");
  const std::string path = safe_folder + "\\" + safe_name;
  const std::string line = FileLine(path, "1 байт"_cpv, "");
  const std::string file_name = FileNamePart(path);
  const bool in_list = MatchesPatternList(line, list);
  Check(in_list == MatchesPatternList(FileLine("\\" + safe_name, "1 байт"_cpv, ""), list),
        "the folders of a file do not matter");
  Check(!MatchesPatternList(line, "") && !MatchesPatternList(FolderLine(path), "*") &&
            !MatchesPatternList(FileLine("", "1 байт"_cpv, ""), "*"),
        "an empty list, a line that is no file line and a file line without a path match nothing");
  if (!HasAny(pattern, "|")) {
    Check(MatchesPatternList(line, std::string(pattern) + "|" + std::string(list)) ==
              (MatchesPattern(pattern, file_name) || in_list),
          "a list matches when its first pattern or the rest does");
  }
}

}  // namespace
}  // namespace copier::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace copier::fuzz;
  Fields fields(AsText(data, size));
  const std::string_view pattern = fields.Next();
  const std::string_view name = fields.Next();
  const std::string_view list = fields.Next();
  const std::string_view folder = fields.Next();
  CheckPattern(pattern, name);
  CheckList(pattern, name, list, folder);
  return 0;
}
