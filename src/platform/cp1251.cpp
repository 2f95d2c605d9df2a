/*
 * Run-time conversions between UTF-8 and Windows-1251, built on the header's decoder and byte
 * table. Text going in is decoded one UTF-8 sequence at a time and each code point is mapped to
 * its byte. Text coming out has each byte's code point encoded again as UTF-8.
 */
#include "platform/cp1251.h"

namespace copier {

namespace cp1251_detail {

// Always the shortest form: U+0416 is below 0x800, so it takes two bytes, 0xC0|(0x416>>6)=0xD0 and
// 0x80|(0x416&0x3F)=0x96.
void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

}  // namespace cp1251_detail

std::string Cp1251FromUtf8(std::string_view utf8) {
  std::string result;
  result.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    // A malformed sequence decodes as U+FFFD, which the table lacks, so it becomes kUnspellable
    // for its lead byte.
    result += cp1251_detail::ByteOf(cp1251_detail::DecodeUtf8(utf8, at));
  }
  return result;
}

bool IsWellFormedUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    // A malformed sequence decodes as U+FFFD from its lead byte alone; a real U+FFFD takes three bytes.
    if (cp1251_detail::DecodeUtf8(text, at) == 0xFFFD && at - start == 1) return false;
  }
  return true;
}

std::string Utf8FromCp1251(std::string_view text) {
  std::string result;
  result.reserve(text.size() * 2);
  for (const char byte : text)
    cp1251_detail::AppendUtf8(result, cp1251_detail::CodePointOf(byte));
  return result;
}

}  // namespace copier
