#include "engine/classification.h"

#include <gtest/gtest.h>

#include "job/job_list.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"
#include "platform/name_escape.h"

namespace copier {
namespace {

TEST(MatchesPattern, RewritesTheNameLikeThePattern) {
  const struct {
    std::string_view pattern, name;
    bool matches;
  } cases[] = {
      // A pattern is anchored only at an end where the user put a wildcard.
      {"*.txt", "a.txt", true},
      {"*.txt", "A.TXT", true},
      {"*.txt", "a.txt.bak", true},
      {"*.txt", ".txt", true},
      {"*.txt", "atxt", false},
      {"abc", "xxABCyy", true},
      {"abc", "abc", true},
      {"abc", "ab", false},
      {"a*", "ba", true},
      {"*a", "ab", true},
      {"?b*", "abc", true},
      {"?b*", "bb", true},
      {"?b*", "b", false},
      {"?b*", "xyz", false},
      {"a?c", "abc", true},
      {"a?c", "xabcx", true},
      {"a?c", "ABC", true},
      {"a?c", "ac", false},
      {"x?z", "axyzb", true},
      {"a*c", "abc", true},
      {"a*c", "cab", false},
      {"*a*a", "aa", true},
      {"a*a", "aba", true},  // the second star looks from its own position on, past the first "a"
      {"*a*a", "a", false},
      // Each star takes the first occurrence of the text after it and never tries a later one.
      {"*ab?d", "abxabcd", false},
      {"*ab?d", "abcd", true},
      {"*ab?d", "xxabcdzz", true},
      // A star followed by "?" has already swallowed the rest of the name.
      {"*?x", "x", false},
      {"*?x", "ax", false},
      {"*?x", "abx", false},
      {"*?", "anything", true},
      // A "?" past the end of the rewritten name is appended to it, so it also matches nothing.
      {"a??", "ab", true},
      {"?", "ab", false},
      {"", "anything", true},
      {"", "", true},
      {"*", "", true},
      // Only A..Z and А..Я fold; Ё and ё match only themselves.
      {"ФОТО"_cpv, "фото.jpg"_cpv, true},
      {"ЁЖ"_cpv, "Ёжик"_cpv, true},
      {"Ёж"_cpv, "ёж"_cpv, false},
      {"ёж"_cpv, "Ёж"_cpv, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches)
        << "\"" << c.pattern << "\" on \"" << c.name << "\"";
  }
}

// Patterns as the user types them and names as the system gives them, each held with its escapes.
TEST(MatchesPattern, ComparesTheCharactersOfRealNamesNotTheirEscapes) {
  const struct {
    std::string_view typed_pattern, system_name;
    bool matches;
  } cases[] = {
      {"*é*", "Café", true},
      {"*é*", "01 Café.jpg", true},
      {"????.jpg", "Café.jpg", true},
      {"????.jpg", "Cafés.jpg", false},
      {"CAF?", "Café", true},
      {"*É*", "Café", false},  // only A-Z and А-Я fold
      {"?本*", "日本.txt", true},
      {"bad?", "bad\xFF", true},  // a byte that is no character is still one
      // The characters an escape is written with are not in the name.
      {"*x*", "Café", false},
      {"*E9*", "Café", false},
      {"*#*", "Café", false},
      {"*;*", "日本", false},
      {"*&*", "Café", false},
      {"*dc*", "bad\xFF", false},
      {"*&#xE9;*", "Café", false},
      // Characters a name holds escaped match the same characters typed.
      {"*#*", "#1.txt", true},
      {"*&*", "Tom & Jerry", true},
      {"*&*", "a&#b", true},
      {"*&#xE9;*", "&#xE9; as text", true},
      {"*\"*", "say \"hi\"", true},
      {"*<*", "a<b>", true},
      {"*\\*", "back\\slash", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesPattern(HeldFromTyped(c.typed_pattern), HeldFromSystem(c.system_name)), c.matches)
        << "\"" << c.typed_pattern << "\" on \"" << c.system_name << "\"";
  }
}

TEST(MatchesPatternList, SplitsAtBarsAndLooksAtTheFileNameOnly) {
  const std::string file = FileLine("\\dir\\a.txt", "1 байт"_cpv, "");
  const struct {
    std::string_view list;
    bool matches;
  } cases[] = {
      {"", false},
      {"*.doc", false},
      {"*.doc|*.txt", true},
      {"*.doc|", false},  // a bar at the end adds no pattern
      {"*.doc||", true},  // but two add an empty one
      {"*.doc||*.pdf", true},
      {"|*.doc", true},
      {"dir", false},  // folders of the path are not matched
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesPatternList(file, c.list), c.matches) << c.list;

  EXPECT_FALSE(MatchesPatternList(FolderLine("\\a.txt"), "*"));
  EXPECT_FALSE(MatchesPatternList("<Файл размер=\"1 байт\" инфо=\"\">"_cpv, "*"));
  EXPECT_FALSE(MatchesPatternList("*.txt", "*"));
}

TEST(PatternFields, BarsStandForLineBreaks) {
  EXPECT_EQ(JoinWithBars("a\r\nb\r\n\r\nc\r\n"), "a|b||c|");
  EXPECT_EQ(JoinWithBars("a\nb\rc"), "a\nb\rc") << "a lone CR or LF is no line break";

  const std::string stored = "*.jpg|*.png|фото*|a?c|x"_cp;
  const std::string field = SplitAtBars(stored);
  EXPECT_EQ(field, "*.jpg\r\n*.png\r\nфото*\r\na?c\r\nx"_cpv);
  EXPECT_EQ(JoinWithBars(field), stored);
}

TEST(ClassifyFiles, MarksOnlyUnmarkedFileLinesAndForbiddenWins) {
  EngineState state;
  state.SettingsLines = {std::string(kPriorityPatternsKey) + "*.jpg|*.txt",
                         std::string(kForbiddenPatternsKey) + "a.*"};
  const std::string out_of_range = std::string(kVerdictOutOfRange) + " 0 - 1 Мбайт"_cp;
  state.JobList = {
      SourceLine("C:\\Фото"_cpv),
      DestinationLine("D:\\Архив"_cpv),
      FolderLine("\\b.jpg"),
      FileLine("\\a.jpg", "1 байт"_cpv, ""),
      FileLine("\\b.jpg", "1 байт"_cpv, ""),
      FileLine("\\c.doc", "1 байт"_cpv, ""),
      FileLine("\\d.jpg", "1 байт"_cpv, kVerdictFailed),
      FileLine("\\a.txt", "1 байт"_cpv, kVerdictDone),
      FileLine("\\e.jpg", "1 байт"_cpv, out_of_range),
      "comment *.jpg",
  };
  const LineList before = state.JobList;

  ClassifyFiles(state);

  const LineList expected = {
      before[0],
      before[1],
      before[2],
      FileLine("\\a.jpg", "1 байт"_cpv, kVerdictForbidden),
      FileLine("\\b.jpg", "1 байт"_cpv, kVerdictPriority),
      before[5],
      before[6],
      before[7],
      before[8],
      before[9],
  };
  EXPECT_EQ(state.JobList, expected);
  EXPECT_EQ(state.Driver.CurrentPass, "");
}

TEST(ClassifyFiles, AnEmptyLineInTheForbiddenFieldForbidsEverything) {
  EngineState state;
  state.SettingsLines = {std::string(kForbiddenPatternsKey) + JoinWithBars("*.doc\r\n\r\n*.pdf")};
  state.JobList = {FileLine("\\a.jpg", "1 байт"_cpv, ""), FileLine("\\b.txt", "1 байт"_cpv, "")};

  ClassifyFiles(state);

  for (const std::string& line : state.JobList) {
    EXPECT_EQ(GetAttribute(line, kFileTag, kInfoAttribute), kVerdictForbidden) << line;
  }
}

TEST(ClassifyFiles, MissingListsMarkNothing) {
  EngineState state;
  state.JobList = {FileLine("\\a.jpg", "1 байт"_cpv, "")};
  const LineList before = state.JobList;
  ClassifyFiles(state);
  EXPECT_EQ(state.JobList, before);
}

}  // namespace
}  // namespace copier
