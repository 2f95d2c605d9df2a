// The operation log: the lines of the main window's log panel, grouped under category headers.
#pragma once

#include <string_view>

#include "common/text_file.h"
#include "job/job_list.h"

namespace copier {

struct EngineState;
class WindowOperations;

// An entry line is this indent followed by the entry text; a blank line and a header open a group.
inline constexpr std::string_view kEntryIndent = "   ";

// Besides the lines, the log keeps the positions that grouping an event needs, updated as each line
// arrives, so that recording an event costs the same however many lines the log holds.
class OperationLog {
 public:
  const LineList& Lines() const { return lines_; }
  void Clear();
  // A text holding "\r\n" appends several lines.
  void Append(std::string_view text);

  // The nearest blank line at or above the second-to-last line, or -1: the line below it may be the
  // header of the current group.
  LineIndex GroupOpening() const;
  // The last line that starts with the entry indent, or -1.
  LineIndex LastEntryLine() const { return last_entry_; }

 private:
  void AddLine(std::string_view line);

  LineList lines_;
  LineIndex last_blank_ = -1;
  // A blank last line does not open a group, so the blank before it is kept as well.
  LineIndex blank_before_last_ = -1;
  LineIndex last_entry_ = -1;
};

// The log panel shows the log as it stands: every change goes through these two, never to one side only.
void AppendToLog(EngineState& state, WindowOperations& ops, std::string_view text);
void ClearLog(EngineState& state, WindowOperations& ops);

}  // namespace copier
