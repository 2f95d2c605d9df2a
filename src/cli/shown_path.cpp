/*
 * Turns path-holding Windows-1251 text into display text by handing it to ShownText.
 */
#include "cli/shown_path.h"

#include "platform/name_escape.h"

namespace copier::cli {

std::string ShownPaths(std::string cp1251_text) {
  return ShownText(cp1251_text);
}

}  // namespace copier::cli
