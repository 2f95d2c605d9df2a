#include "cli/shown_path.h"

#include <algorithm>

#include "platform/cp1251.h"

namespace copier::cli {

std::string ShownPaths(std::string cp1251_text) {
  std::replace(cp1251_text.begin(), cp1251_text.end(), '\\', '/');
  return Utf8FromCp1251(cp1251_text);
}

}  // namespace copier::cli
