/*
 * Builds a name's sort key: each UTF-8 character upper-cased and written as UTF-16, and each
 * malformed byte as one lone low-surrogate unit.
 */
#include "platform/name_order.h"

#include "platform/cp1251.h"

namespace copier {

namespace {

char32_t UpperCase(char32_t c) {
  const bool latin = (c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
  const bool greek = c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2;
  const bool cyrillic = c >= 0x430 && c <= 0x44F;
  // These lower-case letters sit 0x20 above their capitals: "а" U+0430 becomes U+0410. The
  // division sign and final sigma are left alone.
  if (latin || greek || cyrillic) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
    return;
  }
  c -= 0x10000;
  // U+1F600 gives the units 0xD83D, then 0xDE00.
  out += static_cast<char16_t>(0xD800 + (c >> 10));
  out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

}  // namespace

std::u16string NameOrderKey(std::string_view system_name) {
  std::u16string key;
  key.reserve(system_name.size());
  for (std::size_t at = 0; at < system_name.size();) {
    const std::size_t start = at;
    const char32_t c = cp1251_detail::DecodeUtf8(system_name, at);
    const bool malformed = c == 0xFFFD && at - start == 1;
    if (malformed) {
      key += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(system_name[start]));
    } else {
      AppendUtf16(key, UpperCase(c));
    }
  }
  return key;
}

}  // namespace copier
