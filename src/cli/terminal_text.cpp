#include "cli/terminal_text.h"

namespace copier::cli {

std::string TerminalText(std::string_view utf8) {
  // In UTF-8 the C1 characters are the two bytes C2 80 to C2 9F; no other character holds those bytes
  // in that order.
  constexpr char kLead = '\xC2';
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  std::string text;
  text.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    const auto next = at + 1 < utf8.size() ? static_cast<unsigned char>(utf8[at + 1]) : 0U;
    if (utf8[at] != kLead || next < 0x80 || next > 0x9F) {
      text += utf8[at];
      continue;
    }
    text += '<';
    text += kHexDigits[next >> 4];
    text += kHexDigits[next & 0xF];
    text += '>';
    ++at;
  }
  return text;
}

}  // namespace copier::cli
