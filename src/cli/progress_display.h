// The compact progress line of the terminal: files and bytes done, speed, time left, a bar and the
// current file, kept in place on standard error and fitted to the terminal's width.
#pragma once

#include <cstddef>
#include <string>

#include "engine/engine_state.h"
#include "engine/operation_options.h"

namespace copier::cli {

class ProgressDisplay {
 public:
  // Shows nothing unless standard error is a terminal.
  explicit ProgressDisplay(bool enabled) : enabled_(enabled) {}

  // Draws the line in place of the last one; a line due only by time waits for 200 ms since the last.
  void Show(const std::string& utf8_line, bool when_due);
  // Takes the line away before other output goes to the terminal.
  void Clear();
  // The characters a line may take: the terminal's width less the column the cursor rests in.
  static std::size_t Width();

 private:
  bool enabled_;
  bool shown_ = false;
  double last_drawn_ = -1e9;
};

// The progress of the transfer in one line (UTF-8) of at most `columns` characters: on a narrow terminal
// the least useful fields go first, and the current file takes what room is left.
std::string ProgressLine(const EngineState& state, OperationMode mode, std::size_t columns);

}  // namespace copier::cli
