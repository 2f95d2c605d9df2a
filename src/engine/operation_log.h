// The operation log: the lines of the main window's log panel, grouped under category headers.
#pragma once

#include <string_view>

#include "common/text_file.h"

namespace copier {

class OperationLog {
 public:
  const LineList& Lines() const { return lines_; }
  void Clear();
  // A text holding "\r\n" appends several lines.
  void Append(std::string_view text);

 private:
  LineList lines_;
};

}  // namespace copier
