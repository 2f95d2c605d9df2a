// The status lines and the bar of the main window: files and bytes done, the current file, times and
// speeds of the running operation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "engine/window_ops.h"

namespace copier {

// The width in pixels that the current-file line holds.
inline constexpr int kCurrentFileLineWidth = 410;

// A byte count as a number and its unit: "512 байт", "1,500 Мбайт".
std::string SizeAndUnit(std::int64_t bytes);

// A duration in days read as a time of day, "hh час nn мин ss сек", so hours count modulo 24. A
// negative duration (more bytes read than listed, a clock set back) shows as zero.
std::string DurationText(DateTime duration);

// The size at the index clamped into the list; 0 for an empty list.
std::int64_t FileSizeAt(const LineSizeList& sizes, LineIndex index);

// The path fitted into the current-file line: unchanged when it fits, else "..." and as much of its end
// as fits.
std::string ShortenPath(WindowOperations& ops, std::string_view path);

// Refreshes the twelve status lines and draws the bar; samples the current speed at most once a second.
void ShowProgress(EngineState& state, WindowOperations& ops);

}  // namespace copier
