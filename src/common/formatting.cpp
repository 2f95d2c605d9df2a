/*
 * Formats numbers with std::to_chars and a comma in place of the point, and parses typed text by
 * filtering it to digits, one comma and a leading minus before std::from_chars; percentages,
 * padding and date texts build on FormatFixed and ZeroPadded.
 */
#include "common/formatting.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/cp1251.h"

namespace copier {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool StartsNegative(std::string_view text) {
  // A lone "-" is no sign, and the minus counts only as the very first character: "-a5" reads as
  // -5, "a-5" as 5.
  return text.size() >= 2 && text.front() == '-';
}

std::string WithDecimalComma(std::string text) {
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

std::string ToChars(double value, std::chars_format format, int precision) {
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  // Text that does not fit the 400-character buffer, as from a huge precision, gives "0".
  if (error != std::errc()) return "0";
  return WithDecimalComma(std::string(buffer, end));
}

std::string TwoDigits(int value) {
  return ZeroPadded(value, 2);
}

}  // namespace

SizeWithUnit SizeInUnits(std::int64_t bytes) {
  const auto value = static_cast<double>(bytes);
  // Example: 999999 bytes give about 976.56 in Кбайт, while 1000000 bytes already give about 0.954
  // in Мбайт.
  if (bytes >= 1000000000) return {value / 1073741824.0, "Гбайт"_cpv};
  if (bytes >= 1000000) return {value / 1048576.0, "Мбайт"_cpv};
  if (bytes >= 1000) return {value / 1024.0, "Кбайт"_cpv};
  return {value, "байт"_cpv};
}

double BytesToMegabytes(std::int64_t bytes) {
  return static_cast<double>(bytes) / 1048576.0;
}

double ParseDecimal(std::string_view text) {
  std::string kept;
  bool comma_kept = false;
  for (const char c : text) {
    if (IsDigit(c)) {
      kept += c;
    } else if (c == ',' && !comma_kept) {
      kept += '.';
      comma_kept = true;
    }
  }
  // Text of only a comma leaves a lone "." here, which yields 0.
  if (!std::any_of(kept.begin(), kept.end(), IsDigit)) return 0;
  double value = 0;
  const auto result = std::from_chars(kept.data(), kept.data() + kept.size(), value);
  if (result.ec != std::errc()) return 0;
  return StartsNegative(text) ? -value : value;
}

std::int64_t ParseInteger(std::string_view text) {
  std::string kept = StartsNegative(text) ? "-" : "";
  // Every digit is kept wherever it stands, so "1 000" reads as 1000; a value beyond int64 gives
  // 0.
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept), IsDigit);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(kept.data(), kept.data() + kept.size(), value);
  return error == std::errc() ? value : 0;
}

std::string FormatFixed(double value, int decimals) {
  return ToChars(value, std::chars_format::fixed, decimals);
}

std::string FormatGeneral(double value) {
  constexpr int kSignificantDigits = 15;  // as many as every double holds exactly
  if (!std::isfinite(value)) return ToChars(value, std::chars_format::general, kSignificantDigits);
  char buffer[32];
  // Fourteen decimals round the magnitude to 15 significant digits; the sign is restored below.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::abs(value),
                                          std::chars_format::scientific, kSignificantDigits - 1);
  if (error != std::errc()) return "0";
  // "d.dddddddddddddde+xx": the digits without their trailing zeros, and where the comma goes.
  const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = scientific.find('e');
  // Example: 1234.5 gives "1.23450000000000e+03", hence digits "12345", exponent 3 and "1234,5".
  // Zero, and -0, trim to empty and return "0".
  std::string digits = std::string(1, scientific[0]) + std::string(scientific.substr(2, e - 2));
  digits.erase(digits.find_last_not_of('0') + 1);
  if (digits.empty()) return "0";
  int exponent = 0;
  std::from_chars(scientific.data() + e + 2, end, exponent);
  if (scientific[e + 1] == '-') exponent = -exponent;
  std::string text = value < 0 ? "-" : "";
  // 0.00001: digits "1", exponent -5, so four zeros follow "0,".
  if (exponent < 0) return text + "0," + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  const auto whole_digits = static_cast<std::size_t>(exponent) + 1;
  // 1000000: digits "1", exponent 6, so seven whole digits padded with six zeros.
  if (digits.size() <= whole_digits) return text + digits + std::string(whole_digits - digits.size(), '0');
  return text + digits.substr(0, whole_digits) + "," + digits.substr(whole_digits);
}

std::string DateTimeText(DateTime time) {
  const CalendarTime t = ToCalendar(time);
  return TwoDigits(t.day) + "." + TwoDigits(t.month) + "." + ZeroPadded(t.year, 4) + " " + TwoDigits(t.hour) +
         ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

std::string NowText() {
  return DateTimeText(Now());
}

std::string PercentText(int width, double percent) {
  // Adding zero turns the -0 that cutting -0,5 toward zero leaves into 0, whose text is one character.
  const double whole_part = std::trunc(percent) + 0.0;
  const auto whole_part_length = static_cast<int>(FormatFixed(whole_part, 0).size());
  // Room left after the whole part and the comma: width 5 gives "42,12%" for 42.123 and "100,0%"
  // for 100. Rounding can add a digit, as 99.996 gives "100,00%".
  const int decimals = std::max(width - whole_part_length - 1, 0);
  return FormatFixed(percent, decimals) + "%";
}

std::string PercentOf(int width, double part, double total) {
  return PercentText(width, total == 0 ? 0.0 : part / total * 100.0);
}

double Proportion(double maximum, double part, double total) {
  return total == 0 ? 0.0 : maximum * part / total;
}

std::string CountWithNoun(std::int64_t count, std::string_view one, std::string_view few,
                          std::string_view many) {
  std::string_view noun = many;
  if (count >= 0) {
    // Russian noun forms: 1 and 21 take `one`, 2–4 and 22 take `few`, 11–14 and 111 take `many`;
    // 0, 5–9 and negatives keep `many`.
    const std::int64_t last_digit = count % 10;
    const std::int64_t last_two = count % 100;
    if (last_digit == 1) noun = one;
    if (last_digit >= 2 && last_digit <= 4) noun = few;
    if (last_two >= 11 && last_two <= 14) noun = many;
  }
  return std::to_string(count) + " " + std::string(noun);
}

std::string ZeroPadded(std::int32_t count, std::int64_t width) {
  // The width comes from a field or the settings file; no name on this system holds more than this many
  // bytes, so a wider number could never be used and must not be allocated.
  constexpr std::int64_t kLongestName = 255;
  width = std::min(width, kLongestName);
  std::string text = std::to_string(count);
  // A width not above the digit count, including zero or a negative one, adds nothing.
  if (width > static_cast<std::int64_t>(text.size())) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  }
  return text;
}

std::string ZeroPaddedByText(std::int32_t count, std::string_view width) {
  // The width text is read forgivingly, so text without digits means no padding.
  return ZeroPadded(count, ParseInteger(width));
}

}  // namespace copier
