// The names of this system held in the engine's Windows-1251 strings without loss.
//
// A Linux name is any string of bytes but "/" and the zero byte; the engine holds Windows-1251 text in
// which '"' ends a value, '<' opens a tag, '\' separates folders and a control character breaks a line.
// So a character of a name that the code page cannot spell, or that would break a job line, is held as
// "&#x" + its code point in upper-case hexadecimal + ";", as a reader of a results file knows it from
// HTML. A byte of a name that is not valid UTF-8 is held as the lone surrogate U+DC00 + the byte, which
// no real character can be. An "&" that a "#" follows in a real name is escaped too, so that every name
// comes back byte for byte. An escape holds letters, digits, "&", "#" and ";" only: no wildcard, tag,
// path or number rule of the program treats one specially, and a reader accepts it in either letter case.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace copier {

// The engine's text of a name (or of a whole path, whose "/" stay) as the system gives it.
std::string HeldFromSystem(std::string_view system_bytes);

// The engine's text of what a user typed in UTF-8. Only what the code page cannot spell and an "&" before
// a "#" are escaped: a typed '\' separates folders, and typed pattern lists keep their line breaks.
std::string HeldFromTyped(std::string_view utf8);

// The engine's text of a job file written in UTF-8 by hand: only what the code page cannot spell is
// escaped, so that the escapes the file holds, as every results file does, still read as escapes.
std::string HeldFromUtf8JobText(std::string_view utf8);

// The bytes the system knows a held name by: the inverse of `HeldFromSystem`. A text that merely looks
// like an escape but names no character (past U+10FFFF, a surrogate other than a held byte) stays as it
// stands. Nothing for a text holding the undefined byte 0x98, which an older version wrote for a
// character it could not spell: it names no file.
std::optional<std::string> SystemFromHeld(std::string_view held);

// A held text as a user reads it, in UTF-8: the real characters of escaped names, U+FFFD for a byte that
// is no character, a control character of a name as its visible symbol (U+2400 + code) so it cannot break
// a line, and every "\" as "/", since a "\" in a held text is always a separator and paths on this system
// read with "/". The program's own line breaks stay.
std::string ShownText(std::string_view held);

struct HeldEscape {
  char32_t value = 0;  // a code point, or U+DC80..U+DCFF for a byte that is no character
  std::size_t length = 0;
};

// The escape that starts at `at` of a held text, if one does.
std::optional<HeldEscape> EscapeAt(std::string_view held, std::size_t at);

// One character of a held text: a byte of the code page or a whole escape. Its value is the code point
// it stands for (U+DC80..U+DCFF for a byte that is no character), so an escaped quote and a typed one are
// the same character; the undefined byte 0x98, which stands for no character at all, has a value past
// Unicode that no escape can give.
struct HeldCharacter {
  char32_t value = 0;
  std::size_t length = 0;
};
inline constexpr char32_t kUndefinedByteValue = 0x110098;

HeldCharacter CharacterAt(std::string_view held, std::size_t at);

// How many bytes the system's form of a held text takes: what the system's limits on names and paths
// count. The undefined byte 0x98 counts as one.
std::size_t SystemLength(std::string_view held);

// Two held texts one after the other, each keeping its characters: a bare "&" at the end of `left` that
// would open an escape with the start of `right` (a separator "&" before a name "#x41;") is escaped.
std::string JoinedHeld(std::string_view left, std::string_view right);

}  // namespace copier
