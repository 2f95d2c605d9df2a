#include "common/strings.h"

#include <gtest/gtest.h>

#include "platform/cp1251.h"

namespace copier {
namespace {

TEST(Strings, FoldsOnlyLatinAndCyrillicLetters) {
  EXPECT_EQ(LowerCase1251("ABC xyz АБВ ЮЯ ЁЖ 1-_"_cpv), "abc xyz абв юя Ёж 1-_"_cpv);
  EXPECT_EQ(UpperCase1251("abc АБВ юя ёж"_cpv), "ABC АБВ ЮЯ ёЖ"_cpv);
  EXPECT_TRUE(HasUpperCase("aЖ"_cpv));
  EXPECT_FALSE(HasUpperCase("aж Ё"_cpv)) << "Ё is not a letter the program folds";
}

TEST(Strings, TrimSpacesTouchesOnlyBlanks) {
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  EXPECT_EQ(TrimSpaces("    "), "");
  EXPECT_EQ(TrimSpaces("\ta\t"), "\ta\t");
}

TEST(Strings, ReplaceText) {
  const struct {
    std::string_view text, search, replacement;
    bool exact;
    std::string_view expected;
  } cases[] = {
      {"a.b.c", ".", ".x", true, "a.xb.xc"},  // the inserted text is not searched again
      {"ABC abc", "abc", "xyz", false, "xyz xyz"},
      {"ABC abc", "abc", "xyz", true, "ABC xyz"},
      {"aaaa", "aa", "a", true, "aa"},  // matches never overlap
      {"abc", "", "x", true, "abc"},
      {"ФОТО фото"_cpv, "фото"_cpv, "Ф"_cpv, false, "Ф Ф"_cpv},
      {"ab", "abc", "x", true, "ab"},
      {"aAB", "ab", "-", false, "a-"},  // a first letter that leads nowhere, then a match at the very end
      // A first character that is no letter: every one of them is tried, up to one that ends the text.
      {" A= a=B a= a", " a=", "|", false, "||B| a"},
      {"x =Я"_cpv, " =я"_cpv, "-", false, "x-"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceText(c.text, c.search, c.replacement, c.exact), c.expected)
        << c.text << " / " << c.search;
  }
  EXPECT_EQ(RemoveText("c:\\data\\A\\c:\\data", "C:\\Data"), "\\A\\");
}

TEST(Strings, ListTests) {
  EXPECT_TRUE(ContainsAny("файл запрещен"_cpv, {"+", "запрещен"_cpv}));
  EXPECT_FALSE(ContainsAny("abc", {"", "x"})) << "an empty item is never contained";
  EXPECT_FALSE(ContainsAny("abc", {}));
  EXPECT_TRUE(EqualsAny("", {"", "-"}));
  EXPECT_FALSE(EqualsAny("A", {"a"}));
  EXPECT_TRUE(IntInList(3, {1, 3}));
  EXPECT_FALSE(IntInList(2, {}));
  EXPECT_EQ(MaxOf({-5, 7, 2}), 7);
  EXPECT_EQ(MinOf({-5, 7, 2}), -5);
}

}  // namespace
}  // namespace copier
