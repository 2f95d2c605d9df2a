// Every name a file system can hold, and every text a job file can hand back as one. Input: two fields,
// each the bytes of a name as the system gives them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/strings.h"
#include "fuzz_support.h"
#include "platform/name_escape.h"

namespace copier::fuzz {
namespace {

bool IsControl(char c) {
  return (c >= 0 && c < 0x20) || c == 0x7F;
}

// Outside its escapes a held name has no character that a job line, a path or the code page would take
// for something else; an escape holds only the characters of the form and survives letter-case folding.
void CheckHeld(std::string_view held) {
  const std::string lower = LowerCase1251(held);
  const std::string upper = UpperCase1251(held);
  for (std::size_t at = 0; at < held.size();) {
    const auto escape = EscapeAt(held, at);
    if (!escape) {
      const char c = held[at];
      Check(c != '"' && c != '<' && c != '\\' && c != '\x98' && !IsControl(c),
            "a held name has no quote, '<', '\\', undefined byte or control character outside an escape");
      ++at;
      continue;
    }
    const std::string_view text = held.substr(at, escape->length);
    Check(text.find_first_not_of("&#x0123456789ABCDEF;") == std::string_view::npos,
          "an escape holds only its own characters");
    for (const std::string& folded : {lower, upper}) {
      const auto refolded = EscapeAt(folded, at);
      Check(refolded && refolded->value == escape->value && refolded->length == escape->length,
            "letter-case folding leaves an escape as it was");
    }
    at += escape->length;
  }
}

void CheckName(std::string_view name) {
  const std::string held = HeldFromSystem(name);
  Check(SystemFromHeld(held) == std::string(name), "a held name gives back the name's exact bytes");
  CheckHeld(held);
  const std::string shown = ShownText(held);
  for (const char c : shown)
    Check(!IsControl(c), "a shown name cannot break a line");
}

// A text from a job file, written by hand or by an older version, is read the same way.
void CheckHeldText(std::string_view text) {
  const auto system_name = SystemFromHeld(text);
  if (system_name) CheckName(*system_name);
}

}  // namespace
}  // namespace copier::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace copier::fuzz;
  const std::string_view input = AsText(data, size);
  Fields fields(input);
  const std::string_view first = fields.Next();
  const std::string_view second = fields.Rest();
  CheckName(input);
  CheckName(first);
  CheckHeldText(input);
  if (first != second) {
    Check(copier::HeldFromSystem(first) != copier::HeldFromSystem(second), "no two names share a held text");
  }
  return 0;
}
