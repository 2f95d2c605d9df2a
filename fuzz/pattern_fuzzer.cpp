// Name patterns come from the settings file and from whatever the user types. Input, one field a line: a
// pattern, a file name, a pattern list, and a folder to put the file in.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/paths.h"
#include "common/strings.h"
#include "engine/classification.h"
#include "fuzz_support.h"
#include "job/job_list.h"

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

void CheckPattern(std::string_view pattern, std::string_view name) {
  Check(MatchesPattern("*", name) && MatchesPattern("", name), "\"*\" and the empty pattern match every name");
  const bool matches = MatchesPattern(pattern, name);
  Check(MatchesPattern(UpperCase1251(pattern), LowerCase1251(name)) == matches &&
            MatchesPattern(LowerCase1251(pattern), UpperCase1251(name)) == matches,
        "letter case does not matter");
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
