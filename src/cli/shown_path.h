// Paths as the terminal shows them.
#pragma once

#include <string>

namespace copier::cli {

// A Windows-1251 text that holds paths, in UTF-8 with "/" between folders, as every path shown to a user
// on this system is.
std::string ShownPaths(std::string cp1251_text);

}  // namespace copier::cli
