#include "engine/operation_log.h"

namespace copier {

void OperationLog::Clear() { lines_.clear(); }

void OperationLog::Append(std::string_view text) {
  while (true) {
    const std::size_t line_break = text.find("\r\n");
    lines_.emplace_back(text.substr(0, line_break));
    if (line_break == std::string_view::npos) return;
    text.remove_prefix(line_break + 2);
  }
}

}  // namespace copier
