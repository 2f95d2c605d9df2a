/*
 * Keeps the log's lines together with the indexes of the last blank line, the blank before it, and
 * the last entry line. AddLine updates these as each line arrives, so grouping queries never scan.
 * AppendToLog and ClearLog change the stored log and the panel together.
 */
#include "engine/operation_log.h"

#include "common/strings.h"
#include "engine/engine_state.h"

namespace copier {

void OperationLog::Clear() {
  *this = OperationLog();
}

void OperationLog::Append(std::string_view text) {
  for (const std::string_view line : SplitAtCrLf(text))
    AddLine(line);
}

LineIndex OperationLog::GroupOpening() const {
  // Example: five lines with blanks at 1 and 4 give second_to_last 3. Blank 4 lies below that, so
  // blank 1 is returned. For an empty log, -1 > -2, so -1 comes back.
  const auto second_to_last = static_cast<LineIndex>(lines_.size()) - 2;
  return last_blank_ <= second_to_last ? last_blank_ : blank_before_last_;
}

void OperationLog::AddLine(std::string_view line) {
  const auto index = static_cast<LineIndex>(lines_.size());
  // The index is taken before the push, so it is the new line's own position.
  lines_.emplace_back(line);
  if (line.empty()) {
    blank_before_last_ = last_blank_;
    last_blank_ = index;
  }
  if (line.starts_with(kEntryIndent)) last_entry_ = index;
}

void AppendToLog(EngineState& state, WindowOperations& ops, std::string_view text) {
  state.Log.Append(text);
  ops.AppendToLogPanel(text);
}

void ClearLog(EngineState& state, WindowOperations& ops) {
  state.Log.Clear();
  ops.ClearLogPanel();
}

}  // namespace copier
