// Numbers to Russian texts and back: sizes in units, counts with their noun, percentages, date-times and
// the forgiving parsing of typed numbers. Real numbers always use the decimal comma.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace copier {

struct SizeWithUnit {
  double value = 0;
  std::string_view unit;  // "байт", "Кбайт", "Мбайт" or "Гбайт"
};

// The thresholds are powers of 1000 and the divisors powers of 1024, so 1000 bytes show as 0,977 Кбайт.
SizeWithUnit SizeInUnits(std::int64_t bytes);
double BytesToMegabytes(std::int64_t bytes);

// Keep the digits (and, for decimals, the first comma) of whatever was typed, with a leading minus.
// Text that leaves no digit, and a number too large for the result type, give 0.
double ParseDecimal(std::string_view text);
std::int64_t ParseInteger(std::string_view text);

// A real number with the decimal comma: with a fixed count of decimals, or with every digit it needs up to
// 15 significant ones and never an exponent ("1000000", "0,1234567", "0,00001").
std::string FormatFixed(double value, int decimals);
std::string FormatGeneral(double value);

// dd.mm.yyyy hh:nn:ss
std::string DateTimeText(DateTime time);
std::string NowText();

// A percentage of about `width` characters before the "%".
std::string PercentText(int width, double percent);
std::string PercentOf(int width, double part, double total);
double Proportion(double maximum, double part, double total);

std::string CountWithNoun(std::int64_t count, std::string_view one, std::string_view few,
                          std::string_view many);

// The width is capped at 255, the longest file name this system allows.
std::string ZeroPadded(std::int32_t count, std::int64_t width);
std::string ZeroPaddedByText(std::int32_t count, std::string_view width);

}  // namespace copier
