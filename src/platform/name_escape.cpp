/*
 * Converts names between the system's bytes and the engine's Windows-1251 held text. Held walks
 * UTF-8, keeps each character the code page spells as its byte, and writes every other character
 * and each malformed byte as an escape. EscapeAt is the one reader of escapes, and every later
 * function goes through it, so an escape is recognised by one rule everywhere.
 */
#include "platform/name_escape.h"

#include "platform/cp1251.h"

namespace copier {

namespace {

constexpr char32_t kHeldByteBase = 0xDC00;
constexpr char32_t kReplacement = 0xFFFD;

// Only U+DC80..U+DCFF: a byte below 0x80 is always a whole UTF-8 character, so it is never held.
bool IsHeldByte(char32_t value) {
  return value >= kHeldByteBase + 0x80 && value <= kHeldByteBase + 0xFF;
}

bool IsControl(char32_t c) {
  return c < 0x20 || c == 0x7F;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Upper-case hex of at least two digits: "&" becomes "&#x26;", a newline "&#x0A;", and the byte
// 0xC3 (held as U+DCC3) becomes "&#xDCC3;".
void AppendEscape(std::string& held, char32_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0 || count < 2);
  held += "&#x";
  while (count > 0)
    held += digits[--count];
  held += ';';
}

enum class Escaping { Name, Typed, JobText };

std::string Held(std::string_view utf8, Escaping escaping) {
  std::string held;
  held.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t start = at;
    const char32_t c = cp1251_detail::DecodeUtf8(utf8, at);
    // A real U+FFFD takes three bytes; a malformed sequence yields it for its lead byte alone.
    if (c == kReplacement && at - start == 1) {
      AppendEscape(held, kHeldByteBase + static_cast<unsigned char>(utf8[start]));
      continue;
    }
    const char byte = cp1251_detail::ByteOf(c);
    // In names and typed text a real "&#" would later read as the start of an escape, so its "&"
    // becomes "&#x26;". A job text keeps it, since there "&#" already opens escapes.
    const bool opens_escape =
        escaping != Escaping::JobText && c == '&' && at < utf8.size() && utf8[at] == '#';
    const bool breaks_line =
        escaping == Escaping::Name && (c == '"' || c == '<' || c == '\\' || IsControl(c));
    if (byte == kUnspellable || opens_escape || breaks_line) {
      AppendEscape(held, c);
    } else {
      held += byte;
    }
  }
  return held;
}

}  // namespace

std::string HeldFromSystem(std::string_view system_bytes) {
  return Held(system_bytes, Escaping::Name);
}

std::string HeldFromTyped(std::string_view utf8) {
  return Held(utf8, Escaping::Typed);
}

std::string HeldFromUtf8JobText(std::string_view utf8) {
  return Held(utf8, Escaping::JobText);
}

std::optional<HeldEscape> EscapeAt(std::string_view held, std::size_t at) {
  constexpr std::size_t kMostDigits = 6;
  // Five bytes at least: "&#x", one digit and ";". The "x" and the digits are taken in either
  // letter case.
  if (held.size() - at < 5 || held[at] != '&' || held[at + 1] != '#' || (held[at + 2] | 0x20) != 'x') {
    return std::nullopt;
  }
  const std::size_t first_digit = at + 3;
  std::size_t end = first_digit;
  char32_t value = 0;
  // At most six digits, enough for U+10FFFF; a seventh leaves `end` on a digit rather than ";",
  // and the text is no escape.
  for (; end < held.size() && end < first_digit + kMostDigits && HexDigit(held[end]) >= 0; ++end)
    value = value * 16 + static_cast<char32_t>(HexDigit(held[end]));
  if (end == first_digit || end >= held.size() || held[end] != ';') return std::nullopt;
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  // A surrogate names no character, except one in the held-byte range.
  if (value > 0x10FFFF || (surrogate && !IsHeldByte(value))) return std::nullopt;
  return HeldEscape{value, end + 1 - at};
}

HeldCharacter CharacterAt(std::string_view held, std::size_t at) {
  if (const auto escape = EscapeAt(held, at)) return {escape->value, escape->length};
  if (held[at] == kUnspellable) return {kUndefinedByteValue, 1};
  return {cp1251_detail::CodePointOf(held[at]), 1};
}

std::size_t SystemLength(std::string_view held) {
  std::size_t length = 0;
  for (std::size_t at = 0; at < held.size();) {
    const HeldCharacter c = CharacterAt(held, at);
    // An ASCII character, a held byte and the undefined byte each take one system byte; any other
    // code point takes its UTF-8 length, so "я" counts two and "€" three.
    if (c.value < 0x80 || IsHeldByte(c.value) || c.value == kUndefinedByteValue) {
      length += 1;
    } else {
      length += c.value < 0x800 ? 2 : c.value < 0x10000 ? 3 : 4;
    }
    at += c.length;
  }
  return length;
}

std::string JoinedHeld(std::string_view left, std::string_view right) {
  std::string joined = std::string(left).append(right);
  // An escape holds no "&" but its first byte, and one that starts within `left` and ends there reads the
  // same once joined; so only a bare "&" can open one that reaches into `right`, and only one can.
  constexpr std::size_t kLongestEscape = 10;  // "&#x10FFFF;"
  for (std::size_t at = left.size() > kLongestEscape ? left.size() - kLongestEscape : 0; at < left.size();
       ++at) {
    if (left[at] != '&') continue;
    const auto escape = EscapeAt(joined, at);
    // For left "a&" and right "#x41;b" the join would read "aAb"; the "&" becomes "&#x26;", giving
    // "a&#x26;#x41;b".
    if (escape && at + escape->length > left.size()) return joined.replace(at, 1, "&#x26;");
  }
  return joined;
}

std::optional<std::string> SystemFromHeld(std::string_view held) {
  std::string bytes;
  bytes.reserve(held.size());
  for (std::size_t at = 0; at < held.size();) {
    if (const auto escape = EscapeAt(held, at)) {
      // A held byte goes back as that single byte, so a name that is not valid UTF-8 returns
      // unchanged.
      if (IsHeldByte(escape->value)) {
        bytes += static_cast<char>(escape->value - kHeldByteBase);
      } else {
        cp1251_detail::AppendUtf8(bytes, escape->value);
      }
      at += escape->length;
      continue;
    }
    if (held[at] == kUnspellable) return std::nullopt;
    cp1251_detail::AppendUtf8(bytes, cp1251_detail::CodePointOf(held[at]));
    ++at;
  }
  return bytes;
}

std::string ShownText(std::string_view held) {
  std::string shown;
  shown.reserve(held.size() * 2);
  for (std::size_t at = 0; at < held.size();) {
    if (const auto escape = EscapeAt(held, at)) {
      char32_t shown_as = escape->value;
      if (IsHeldByte(shown_as)) shown_as = kReplacement;
      // An escaped control becomes its visible symbol: 0x0A shows as U+240A, 0x7F as U+2421. Bytes
      // that are not escaped, such as the program's own line breaks, pass below unchanged.
      if (IsControl(shown_as)) shown_as = shown_as == 0x7F ? char32_t{0x2421} : 0x2400 + shown_as;
      cp1251_detail::AppendUtf8(shown, shown_as);
      at += escape->length;
      continue;
    }
    cp1251_detail::AppendUtf8(shown, held[at] == '\\' ? char32_t{'/'} : cp1251_detail::CodePointOf(held[at]));
    ++at;
  }
  return shown;
}

}  // namespace copier
