#include "job/text_finder.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/cp1251.h"

namespace copier {
namespace {

bool HasMarkIn(const std::set<TextFinder::Mark>& marks, TextFinder::Span span) {
  const auto mark = marks.lower_bound(span.begin);
  return mark != marks.end() && *mark < span.end;
}

// Texts and lines drawn from four characters, one of them above 0x7F, so that texts overlap, nest, repeat
// and end inside one another all the time. A line must hold a text exactly when a plain search finds it
// there, and a group of lines exactly when one of them does.
TEST(TextFinder, MarksTellWhichTextsALineHolds) {
  std::mt19937 random(11);
  const std::string alphabet = "ab\"" + "п"_cp;
  const auto text_of = [&](std::size_t longest) {
    std::string text(std::uniform_int_distribution<std::size_t>(1, longest)(random), ' ');
    for (char& c : text)
      c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    return text;
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> texts(std::uniform_int_distribution<std::size_t>(1, 12)(random));
    for (std::string& text : texts)
      text = text_of(7);
    TextFinder finder;
    for (const std::string& text : texts)
      finder.Add(text);
    finder.Prepare();

    std::set<TextFinder::Mark> group;
    std::vector<std::string> lines(4);
    for (std::string& line : lines) {
      line = text_of(40);
      std::set<TextFinder::Mark> marks;
      finder.ForEachMark(line, [&](TextFinder::Mark mark) {
        ASSERT_LT(mark, finder.MarkLimit());
        marks.insert(mark);
        group.insert(mark);
      });
      for (const std::string& text : texts) {
        ASSERT_EQ(HasMarkIn(marks, finder.SpanOf(text)), line.find(text) != std::string::npos)
            << "line " << line << " text " << text;
      }
    }
    for (const std::string& text : texts) {
      bool held = false;
      for (const std::string& line : lines)
        held = held || line.find(text) != std::string::npos;
      ASSERT_EQ(HasMarkIn(group, finder.SpanOf(text)), held) << "text " << text;
    }
  }
}

TEST(TextFinder, TextsNeverAddedHaveNoMarks) {
  TextFinder finder;
  EXPECT_TRUE(finder.Empty());
  finder.Add("путь=\"a\" "_cpv);
  finder.Prepare();
  EXPECT_FALSE(finder.Empty());
  for (const std::string_view other : {"путь=\""_cpv, "путь=\"a\" x"_cpv, "x"_cpv, ""_cpv}) {
    const TextFinder::Span span = finder.SpanOf(other);
    EXPECT_EQ(span.begin, span.end) << other;
  }
  std::set<TextFinder::Mark> marks;
  finder.ForEachMark("<Файл путь=\"a\" размер=\"1 байт\">"_cpv,
                     [&](TextFinder::Mark mark) { marks.insert(mark); });
  EXPECT_TRUE(HasMarkIn(marks, finder.SpanOf("путь=\"a\" "_cpv)));
}

}  // namespace
}  // namespace copier
