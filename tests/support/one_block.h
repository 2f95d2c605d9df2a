// One job-list block on real folders for tests of the transfer step: the source folder "src", whose file
// lines a test adds, copied to "dst\\src", with a slice clock the test drives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "engine/log_event.h"
#include "engine/transfer.h"
#include "support/scripted_window.h"
#include "support/temp_folder.h"

namespace copier::test {

inline constexpr std::int64_t kChunk = 65536;

// Bytes that differ from their neighbours, so that a byte out of place shows.
std::string Pattern(std::size_t size);

struct OneBlock {
  OneBlock();

  // Writes a source file and adds its line, which becomes the current one.
  void AddFile(std::string_view relative, std::string_view bytes, std::string_view info = "");
  void AddLine(std::string_view relative, std::int64_t size, std::string_view info = "");

  // One tick's step, and the end of the tick: the sources of copied moves deleted.
  TransferResult Step(TransferMode mode);
  // Steps until the line is done, as the driver's ticks would.
  TransferResult RunFile();

  std::string Info() const;
  bool Logged(LogCategory category) const;
  bool Exists(std::string_view relative) const;

  TempFolder temp;
  EngineState state;
  ScriptedWindow window;
  TickContext context;
  double now = 1e6;
  double clock_step = 0;  // milliseconds the slice clock moves at every reading
};

}  // namespace copier::test
