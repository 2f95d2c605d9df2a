// copier's own command line, read before any window is made: a terminal user who asks for the usage or
// the version gets it at once, and a mistyped option is refused rather than ignored behind a window.
#pragma once

#include <string>

namespace copier::app {

enum class Request { OpenWindow, ShowUsage, ShowVersion };

struct ParsedArguments {
  Request request = Request::OpenWindow;
  std::string error;  // UTF-8 for the terminal; empty when the arguments are good
};

// The arguments that are left once the program folder's option is taken out.
ParsedArguments ParseArguments(int argc, const char* const* argv);

std::string UsageText();
std::string VersionText();

}  // namespace copier::app
