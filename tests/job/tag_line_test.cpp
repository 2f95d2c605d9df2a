/*
 * Tests the line-level tag helpers on job-file lines held in Windows-1251. TagPosition must match
 * only a whole tag name. GetAttributeQuoted and GetAttribute must read a value however it is
 * quoted and report the quote they saw. SetAttribute must rewrite an existing value in double
 * quotes. Each test walks a table of cases and streams the line on failure, so a broken case names
 * itself.
 */
#include "job/tag_line.h"

#include <gtest/gtest.h>

#include "platform/cp1251.h"

namespace copier {
namespace {

// The expected position is the index just after "<", and 0 means not found; that works because a
// name can never start at index 0. Case is ignored, so "папка" finds "ПАПКА" at 3 in "x <ПАПКА".
// "Папки" and "Исходная_папка" give 0 because only the whole name right after "<" counts.
TEST(TagLine, TagPositionFindsWholeTagNamesOnly) {
  const struct {
    std::string_view line, tag;
    std::size_t position;
  } cases[] = {
      {"<Папка путь=\"\">"_cpv, "Папка"_cpv, 1},   {"<Папка>"_cpv, "Папка"_cpv, 1},
      {"<Папки путь=\"\">"_cpv, "Папка"_cpv, 0},   {"<Исходная_папка путь=\"\">"_cpv, "Папка"_cpv, 0},
      {"x <ПАПКА путь=\"\">"_cpv, "папка"_cpv, 3}, {"<Папка>"_cpv, "Файл"_cpv, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TagPosition(c.line, c.tag), c.position) << c.line;
}

// The quote is '"' or '\'' for a quoted value and a blank for a bare one, which ends at a blank,
// ">" or "/>". A quoted value ends at its first matching quote, so 'x'y' gives x, and an unclosed
// quote stops at ">". The first of two equal keys wins, and "xa" is not "a". Every case also
// checks that GetAttribute agrees with the quoted form.
TEST(TagLine, GetAttributeReadsEveryQuotingTolerantly) {
  const struct {
    std::string_view line, tag, attribute, value;
    char quote;
  } cases[] = {
      {"<Файл путь=\"\\a.txt\" размер=\"5 байт\" инфо=\"\">"_cpv, "Файл"_cpv, "размер"_cpv, "5 байт"_cpv,
       '"'},
      {"<Файл путь=\"\\a.txt\" размер=\"5 байт\" инфо=\"\">"_cpv, "Файл"_cpv, "инфо"_cpv, "", '"'},
      {"<файл ПУТЬ=\"x\">"_cpv, "Файл"_cpv, "путь"_cpv, "x", '"'},
      {"<Tag a=5 b='x y'>", "Tag", "a", "5", ' '},
      {"<Tag a=5 b='x y'>", "Tag", "b", "x y", '\''},
      {"<Tag a='x'y'>", "Tag", "a", "x", '\''},
      {"<Tag a=5>", "Tag", "a", "5", ' '},
      {"<Tag a=5/>", "Tag", "a", "5", ' '},
      {"<Tag a='5>", "Tag", "a", "5", '\''},
      {"<Tag a=\"x\" b=5>", "Tag", "b", "5", ' '},
      {"<Tag a=\"1\" a=\"2\">", "Tag", "a", "1", '"'},
      {"<Tag xa=\"1\" a=\"2\">", "Tag", "a", "2", '"'},
      {"<Tag a = \"1\">", "Tag", "a", "", ' '},  // a blank before "=" belongs to the key
      {"<Tag>", "Tag", "a", "", ' '},
      {"no tag here a=\"1\"", "Tag", "a", "", ' '},
      // Nothing found: the quote is that of the last attribute skipped.
      {"<Файл путь=\"\\a.txt\">"_cpv, "Файл"_cpv, "инфо"_cpv, "", '"'},
      {"<Tag a='1' b", "Tag", "c", "", '\''},
      {"<Tag a=\"unclosed b=\"2\">", "Tag", "c", "", '"'},
      {"<Tag a=1", "Tag", "b", "", ' '},
  };
  for (const auto& c : cases) {
    const QuotedValue found = GetAttributeQuoted(c.line, c.tag, c.attribute);
    EXPECT_EQ(found.value, c.value) << c.line << " / " << c.attribute;
    EXPECT_EQ(found.quote, c.quote) << c.line << " / " << c.attribute;
    EXPECT_EQ(GetAttribute(c.line, c.tag, c.attribute), c.value);
  }
}

// The new value is always written in double quotes, whatever quoting the old one had: a=5 becomes
// a="7" while b='x y' stays as it was. An empty value still writes empty quotes, so clearing an
// out-of-range info gives back the plain line.
TEST(TagLine, SetAttributeRewritesInDoubleQuotes) {
  const std::string file = "<Файл путь=\"\\a.txt\" размер=\"5 байт\" инфо=\"\">"_cp;
  const std::string out_of_range =
      "<Файл путь=\"\\a.txt\" размер=\"5 байт\" инфо=\"размер файла вне диапазона от 1 до 2000 Мбайт\">"_cp;
  const struct {
    std::string_view line, tag, attribute, value, expected;
  } cases[] = {
      {file, "Файл"_cpv, "инфо"_cpv, "файл запрещен"_cpv,
       "<Файл путь=\"\\a.txt\" размер=\"5 байт\" инфо=\"файл запрещен\">"_cpv},
      {out_of_range, "Файл"_cpv, "инфо"_cpv, "файл в первую очередь"_cpv,
       "<Файл путь=\"\\a.txt\" размер=\"5 байт\" инфо=\"файл в первую очередь\">"_cpv},
      {out_of_range, "Файл"_cpv, "инфо"_cpv, "", file},
      {file, "Файл"_cpv, "инфо"_cpv, "", file},  // the same value gives the same line
      {"<Tag a=5 b='x y'>", "Tag", "a", "7", "<Tag a=\"7\" b='x y'>"},
      {"<Tag a=5 b='x y'>", "Tag", "b", "z", "<Tag a=5 b=\"z\">"},
      // Never adds a missing attribute.
      {"<Файл путь=\"\\a.txt\">"_cpv, "Файл"_cpv, "инфо"_cpv, "+", "<Файл путь=\"\\a.txt\">"_cpv},
      // The old text is replaced wherever it occurs, also inside another value, whatever its case.
      {"<Tag a=\"1\" b=\" A=\"1\"\">", "Tag", "a", "2", "<Tag a=\"2\" b=\" a=\"2\"\">"},
      // Without the tag, a blank, the name and "=" are still replaced.
      {"<Other x=\"y a=z\">", "Tag", "a", "1", "<Other x=\"y a=\"1\"z\">"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetAttribute(c.line, c.tag, c.attribute, c.value), c.expected) << c.line;
  }
}

}  // namespace
}  // namespace copier
