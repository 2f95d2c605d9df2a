// Numbers are typed into the option fields and read back from the size texts of job files. The input is
// the text typed; its first eight bytes also give a size, written into a file line whose path is the text.
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "common/formatting.h"
#include "common/strings.h"
#include "fuzz_support.h"
#include "job/job_list.h"

namespace copier::fuzz {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsNegative(std::string_view text) { return text.size() >= 2 && text.front() == '-'; }

// What a typed integer means: its digits, negative when the text starts with a minus, and 0 without
// digits or beyond the range of 64 bits.
std::int64_t IntegerMeant(std::string_view text) {
  const bool negative = StartsNegative(text);
  // Counted toward the sign, so that the most negative number, one larger than the most positive, fits.
  std::int64_t value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) continue;
    const int digit = c - '0';
    if (__builtin_mul_overflow(value, 10, &value) ||
        __builtin_add_overflow(value, negative ? -digit : digit, &value)) {
      return 0;
    }
  }
  return value;
}

// What a typed decimal means, read by the C library with the full stop the "C" locale uses: its digits
// and its first comma; 0 without digits, or when it lies beyond the range of a double either way (a
// number below the normal range that is not zero is still a number, which the C library only flags).
double DecimalMeant(std::string_view text) {
  std::string kept;
  bool comma = false;
  for (const char c : text) {
    if (IsDigit(c)) kept += c;
    if (c == ',' && !comma) {
      kept += '.';
      comma = true;
    }
  }
  if (kept.find_first_of("0123456789") == std::string::npos) return 0;
  errno = 0;
  const double value = std::strtod(kept.c_str(), nullptr);
  if (errno == ERANGE && (value == 0 || std::isinf(value))) return 0;
  return StartsNegative(text) ? -value : value;
}

}  // namespace
}  // namespace copier::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace copier;
  using namespace copier::fuzz;
  const std::string_view text = AsText(data, size);
  Check(ParseInteger(text) == IntegerMeant(text), "ParseInteger reads the digits typed, within 64 bits");
  const double decimal = ParseDecimal(text);
  const double meant = DecimalMeant(text);
  Check(decimal == meant || (std::isnan(decimal) && std::isnan(meant)),
        "ParseDecimal reads the digits and the first comma typed");

  std::int64_t bytes = 0;
  std::memcpy(&bytes, data, std::min(size, sizeof bytes));
  const std::string path = RemoveText(text, "\"");
  Check(SizeOfFileLine(FileLine(path, SizeText(bytes), "")) == bytes, "a file line's size reads back");
  return 0;
}
