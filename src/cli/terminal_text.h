// Text as it may reach a terminal.
#pragma once

#include <string>
#include <string_view>

namespace copier::cli {

// A C1 control character (U+0080..U+009F) is a command to a terminal, as ESC is: U+009B starts the same
// sequences as ESC [. One that a name brings is written as its code in angle brackets, "<9B>", as less and
// vim show it: Unicode has no symbol for it, as it has "␛" for the ESC a name shows. The window keeps
// its own text, which its fields read back.
std::string TerminalText(std::string_view utf8);

}  // namespace copier::cli
