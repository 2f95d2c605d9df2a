// The status lines of the main window and its bar: what the engine knows of a running operation at one
// moment, and the wording of each line. The window lays the lines out and fits the current file into its
// line; the terminal prints them at the end.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/system.h"

namespace copier {

// The twelve status lines of the main window, in their order on it.
enum class StatusLine {
  Label3,   // files done, to do and listed
  Label4,   // bytes done, to do and listed
  Label5,   // the caption "Файл:"
  Label6,   // the current source file
  Label7,   // bytes of the current file
  Label8,   // start time
  Label9,   // elapsed time
  Label10,  // the caption "Осталось времени:"
  Label11,  // remaining time
  Label12,  // expected end time
  Label13,  // average speed
  Label14,  // current speed
};
inline constexpr std::size_t kStatusLineCount = 12;

struct ProgressSnapshot {
  bool CountsFiles = false;  // a delete counts files; a copy or move counts bytes
  std::int32_t FilesDone = 0;
  std::int32_t FilesTotal = 0;    // file lines in the job list
  std::int32_t FilesSkipped = 0;  // of them, the ones the operation will not process
  std::int64_t BytesDone = 0;
  std::int64_t BytesTotal = 0;
  std::int64_t BytesSkipped = 0;
  std::string CurrentFile;  // the source path, in full
  std::int64_t FileBytesDone = 0;
  std::int64_t FileSize = 0;
  DateTime StartTime = 0;
  DateTime Elapsed = 0;    // days
  DateTime Remaining = 0;  // days
  // When the operation ends, or ended; nothing for one that ended before its transfer began.
  std::optional<DateTime> End;
  std::int64_t AverageRate = 0;  // bytes or files a second
  // The rate of the last sample; nothing before the first sample of the operation.
  std::optional<std::int64_t> CurrentRate;
  // Past the last line, or stopped: there is no current file and no time left.
  bool Ended = false;
};

// The texts of the lines, indexed by StatusLine; the current file's path in full.
std::array<std::string, kStatusLineCount> StatusLinesOf(const ProgressSnapshot& progress);

// The bar's length on a strip of the width: the done part of what is to be done, a half rounded to the
// even neighbour.
int BarLength(const ProgressSnapshot& progress, int width);

// A byte count as a number and its unit: "512 байт", "1,500 Мбайт".
std::string SizeAndUnit(std::int64_t bytes);

// A duration in days read as a time of day, "hh час nn мин ss сек", so hours count modulo 24. A
// negative duration (more bytes read than listed, a clock set back) shows as zero.
std::string DurationText(DateTime duration);

}  // namespace copier
