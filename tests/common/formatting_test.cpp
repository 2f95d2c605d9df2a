/*
 * Pins down the texts the program shows: sizes in units, numbers with a decimal comma, parsed
 * numbers, dates, percentages, Russian noun forms after a count and zero padding. Each test is a
 * table of inputs and exact expected outputs, run in a loop whose message names the failing input.
 */
#include "common/formatting.h"

#include <gtest/gtest.h>

#include "platform/cp1251.h"

namespace copier {
namespace {

// The unit steps up once the count reaches 1000 of the current unit, but the value is divided by
// 1024: 1000 bytes gives 1000/1024, about 0.977 Кбайт. Gigabytes are the last unit, so 2048 of
// them stay 2048 Гбайт, and a negative count stays in bytes.
TEST(Formatting, SizeInUnitsUsesThousandThresholdsAnd1024Divisors) {
  const struct {
    std::int64_t bytes;
    double value;
    std::string_view unit;
  } cases[] = {
      {999, 999, "байт"_cpv},
      {1000, 1000.0 / 1024, "Кбайт"_cpv},
      {999999, 999999.0 / 1024, "Кбайт"_cpv},
      {1048576, 1, "Мбайт"_cpv},
      {5 * 1073741824LL, 5, "Гбайт"_cpv},
      {2048 * 1073741824LL, 2048, "Гбайт"_cpv},
      {-5000, -5000, "байт"_cpv},
  };
  for (const auto& c : cases) {
    const SizeWithUnit size = SizeInUnits(c.bytes);
    EXPECT_DOUBLE_EQ(size.value, c.value) << c.bytes;
    EXPECT_EQ(size.unit, c.unit) << c.bytes;
  }
  // 999999 / 1024 is 976.5615..., rounded to three places and written with a comma.
  EXPECT_EQ(FormatFixed(SizeInUnits(999999).value, 3), "976,562");
  // 2097152000 / 1048576 = 2000.
  EXPECT_DOUBLE_EQ(BytesToMegabytes(2097152000), 2000.0);
}

// The comma is the only decimal mark and only its first occurrence counts: "1,2,3" reads as 1.23.
// Dots, spaces and letters are dropped, and a minus counts only as the first character, so "a-5"
// is 5. ParseInteger drops the comma as well, and a value beyond 64 bits gives 0.
TEST(Formatting, ParsersKeepOnlyWhatCanBelongToTheNumber) {
  const struct {
    std::string_view text;
    double decimal;
    std::int64_t integer;
  } cases[] = {
      {"1.5", 15, 15},
      {"1,5", 1.5, 15},
      {"1,2,3", 1.23, 123},
      {"--5", -5, -5},
      {"a-5", 5, 5},
      {"12 345", 12345, 12345},
      {"-", 0, 0},
      {"abc", 0, 0},
      {"", 0, 0},
      {",", 0, 0},  // a lone comma is no number
      {"-,", 0, 0},
      {",5", 0.5, 5},
      {"5,", 5, 5},
      {"9223372036854775807", 9223372036854775807.0, 9223372036854775807LL},
      {"99999999999999999999", 1e20, 0},  // beyond 64 bits: no number
      {"-9223372036854775808", -9223372036854775808.0, INT64_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ParseDecimal(c.text), c.decimal) << c.text;
    EXPECT_EQ(ParseInteger(c.text), c.integer) << c.text;
  }
}

TEST(Formatting, NumbersUseTheDecimalComma) {
  EXPECT_EQ(FormatFixed(1.5, 3), "1,500");
  EXPECT_EQ(FormatFixed(1572864.0, 0), "1572864");
}

// The bounds of a size range in the out-of-range verdict, which job and results files hold.
TEST(Formatting, AGeneralNumberKeepsEveryDigitItNeedsAndNoExponent) {
  // At most 15 significant digits, trailing zeros and a bare comma dropped, -0 written as "0", and
  // no exponent, so 1e20 comes out with all 21 digits.
  const struct {
    double value;
    std::string_view text;
  } cases[] = {
      {2000, "2000"},
      {0, "0"},
      {-0.0, "0"},
      {0.5, "0,5"},
      {1e6, "1000000"},
      {1e7, "10000000"},
      {0.1234567, "0,1234567"},
      {0.1 + 0.2, "0,3"},  // 15 digits: not the 0,30000000000000004 that the double holds
      {1.0 / 3, "0,333333333333333"},
      {123456789.125, "123456789,125"},
      {0.00001, "0,00001"},
      {8796093022208, "8796093022208"},
      {1e20, "100000000000000000000"},
      {-2.5, "-2,5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatGeneral(c.value), c.text) << c.value;
}

// Every part is zero-padded, so a four-digit year always makes 19 characters.
TEST(Formatting, DateTimeText) {
  EXPECT_EQ(DateTimeText(FromCalendar({2010, 1, 1, 0, 1, 0})), "01.01.2010 00:01:00");
  EXPECT_EQ(DateTimeText(FromCalendar({2009, 3, 5, 14, 7, 9})), "05.03.2009 14:07:09");
  EXPECT_EQ(NowText().size(), 19u);
}

// The width counts the whole part's text, the comma and the decimals: with -12.34 and width 4,
// "-12" and the comma fill it and no decimals remain, and 1234.6 with width 5 is rounded to
// "1235".
TEST(Formatting, Percentages) {
  const struct {
    int width;
    double percent;
    std::string_view text;
  } cases[] = {
      {4, 5.123, "5,12%"},   {4, 45.6, "45,6%"}, {4, 100, "100%"}, {5, 5.1234, "5,123%"},
      {5, 45.678, "45,68%"}, {4, 0, "0,00%"},    {5, 0, "0,000%"}, {5, 1234.6, "1235%"},
      {4, -0.5, "-0,50%"},   {4, -12.34, "-12%"},  // the whole part of -0,5 is "0", one character
  };
  for (const auto& c : cases)
    EXPECT_EQ(PercentText(c.width, c.percent), c.text) << c.percent;
  // 1 of 4 is 25 percent; a zero total gives 0 instead of a division.
  EXPECT_EQ(PercentOf(4, 5, 0), "0,00%");
  EXPECT_EQ(PercentOf(5, 1, 4), "25,00%");
  EXPECT_DOUBLE_EQ(Proportion(400, 1, 4), 100);
  EXPECT_DOUBLE_EQ(Proportion(400, 1, 0), 0);
}

// The form follows the last two digits: 1 but not 11 takes the first, 2 to 4 but not 12 to 14 the
// second, the rest and negative counts the third, so 1022 takes the second.
TEST(Formatting, CountWithNounFollowsRussianGrammar) {
  const auto files = [](std::int64_t n) { return CountWithNoun(n, "файл"_cpv, "файла"_cpv, "файлов"_cpv); };
  const struct {
    std::int64_t count;
    std::string_view text;
  } cases[] = {
      {0, "0 файлов"_cpv},   {1, "1 файл"_cpv},     {3, "3 файла"_cpv},      {11, "11 файлов"_cpv},
      {21, "21 файл"_cpv},   {101, "101 файл"_cpv}, {111, "111 файлов"_cpv}, {112, "112 файлов"_cpv},
      {-1, "-1 файлов"_cpv}, {22, "22 файла"_cpv},
  };
  for (const auto& c : cases)
    EXPECT_EQ(files(c.count), c.text) << c.count;
  EXPECT_EQ(CountWithNoun(1022, "байт"_cpv, "байта"_cpv, "байт"_cpv), "1022 байта"_cpv);
  EXPECT_EQ(CountWithNoun(5000000000, "байт"_cpv, "байта"_cpv, "байт"_cpv), "5000000000 байт"_cpv);
}

TEST(Formatting, ZeroPadding) {
  EXPECT_EQ(ZeroPadded(7, 3), "007");
  EXPECT_EQ(ZeroPadded(1234, 3), "1234");
  EXPECT_EQ(ZeroPadded(7, 0), "7");
  EXPECT_EQ(ZeroPaddedByText(10, "2"), "10");
  EXPECT_EQ(ZeroPaddedByText(4, "3"), "004");
  // A width text that is no number pads nothing.
  EXPECT_EQ(ZeroPaddedByText(4, "x"), "4");
  // A width from the settings file is capped at the longest name the system allows, never allocated.
  EXPECT_EQ(ZeroPaddedByText(4, "100000000000000"), std::string(254, '0') + "4");
}

}  // namespace
}  // namespace copier
