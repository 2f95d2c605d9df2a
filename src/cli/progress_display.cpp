/*
 * Draws the one-line progress of an operation on standard error and fits it to the terminal's
 * width. ProgressLine builds ranked fields from the engine's counters, and Fit drops the
 * lowest-ranked fields until the rest fit. It then appends the current file's name, cut from its
 * start, when enough room is left. ProgressDisplay rewrites the line in place, at most every 200
 * ms when asked to wait, and Clear erases it only when something was drawn.
 */
#include "cli/progress_display.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "cli/terminal_text.h"
#include "common/formatting.h"
#include "common/paths.h"
#include "engine/progress.h"
#include "platform/name_escape.h"
#include "platform/system.h"
#include "platform/terminal.h"

namespace copier::cli {

namespace {

constexpr double kRedrawMilliseconds = 200;
constexpr int kBarCells = 20;

// The first `columns` characters of a UTF-8 text.
std::string FitColumns(const std::string& utf8, std::size_t columns) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    const bool starts_character = (static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80;
    // A character starts at any byte not of the form 10xxxxxx; reaching the start of character
    // number `columns` cuts before it: "abc" with 2 columns returns "ab".
    if (starts_character && characters++ == columns) return utf8.substr(0, at);
  }
  return utf8;
}

std::size_t Characters(const std::string& utf8) {
  return static_cast<std::size_t>(std::count_if(
      utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The last `columns` characters of a UTF-8 text, marked as cut.
std::string KeepEnd(const std::string& utf8, std::size_t columns) {
  const std::size_t length = Characters(utf8);
  if (length <= columns) return utf8;
  // With 10 characters and 4 columns, 7 are dropped and the last 3 follow the mark, 4 columns in
  // all.
  std::size_t drop = length - columns + 1;  // one more for the mark
  std::size_t at = 0;
  // After `drop` reaches zero, the loop still steps over continuation bytes, so the cut never
  // splits a character.
  while (at < utf8.size() && (drop > 0 || (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80)) {
    if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80) --drop;
    ++at;
  }
  return "…" + utf8.substr(at);
}

// A field of the line; of two, the one with the higher `rank` stays longer on a narrow terminal.
struct Field {
  std::string text;
  int rank;
};

constexpr std::string_view kGap = " · ";
constexpr std::size_t kGapColumns = 3;
// A current file cut shorter than this tells nothing.
constexpr std::size_t kLeastFileColumns = 12;

std::size_t Columns(const std::vector<Field>& fields) {
  std::size_t columns = 0;
  for (const Field& field : fields)
    columns += Characters(field.text) + (columns > 0 ? kGapColumns : 0);
  return columns;
}

std::string Fit(std::vector<Field> fields, const std::string& file, std::size_t columns) {
  // One field always stays, even if it alone is too wide; the fields left keep their order.
  while (fields.size() > 1 && Columns(fields) > columns) {
    fields.erase(std::min_element(fields.begin(), fields.end(),
                                  [](const Field& a, const Field& b) { return a.rank < b.rank; }));
  }
  std::string line;
  for (const Field& field : fields)
    line += (line.empty() ? "" : std::string(kGap)) + field.text;
  const std::size_t used = Columns(fields);
  // The file name is added only when at least 12 columns remain after the gap; it fills all the
  // remaining width.
  if (!file.empty() && used + kGapColumns + kLeastFileColumns <= columns) {
    line += std::string(kGap) + KeepEnd(file, columns - used - kGapColumns);
  }
  // Cuts the single field that may still be wider than `columns`.
  return FitColumns(line, columns);
}

std::string Bar(double fraction) {
  // The fraction is clamped to 0..1 and rounded down: 0.47 fills 9 of the 20 cells.
  const int filled = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * kBarCells);
  return "[" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(kBarCells - filled), '-') + "]";
}

std::string Clock(double seconds) {
  // Negative seconds show as zero, and hours do not wrap: 3725 seconds give 01:02:05.
  const auto whole = static_cast<long long>(std::max(seconds, 0.0));
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

}  // namespace

void ProgressDisplay::Show(const std::string& utf8_line, bool when_due) {
  if (!enabled_) return;
  const double now = MonotonicMilliseconds();
  // A call with `when_due` draws at most once per 200 ms; one without it draws at once.
  if (when_due && now - last_drawn_ < kRedrawMilliseconds) return;
  last_drawn_ = now;
  // Returns to the line's start and erases it, then writes the text cut to one column less than
  // the terminal's width, as Width reports.
  const std::string line = "\r\x1b[K" + FitColumns(TerminalText(utf8_line), StandardErrorColumns() - 1);
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  shown_ = true;
}

void ProgressDisplay::Clear() {
  // Nothing goes to standard error when no line was drawn.
  if (!shown_) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

std::size_t ProgressDisplay::Width() {
  return StandardErrorColumns() - 1;
}

std::string ProgressLine(const EngineState& state, OperationMode mode, std::size_t columns) {
  const OperationCounters& c = state.Counters;
  // A zero StartTime means the operation has not started, so no time has passed.
  const double seconds = c.StartTime == 0 ? 0 : (Now() - c.StartTime) * kSecondsPerDay;
  // A delete measures progress in files, the other modes in bytes; skipped files and bytes leave
  // the whole.
  const bool counts_files = mode == OperationMode::Delete;
  const double done = counts_files ? c.FilesDone : static_cast<double>(c.BytesDone);
  const double whole =
      counts_files ? c.FilesTotal - c.FilesSkipped : static_cast<double>(c.BytesTotal - c.BytesSkipped);
  const double rate = seconds > 0 ? done / seconds : 0;
  // A narrowing terminal drops the bar first, then sizes, files, rate and remaining time; the
  // percentage goes last.
  std::vector<Field> fields = {
      {Bar(whole > 0 ? done / whole : 0), 1},
      {ShownText(PercentOf(5, done, whole)), 6},
      {"файлов " + std::to_string(c.FilesDone) + "/" + std::to_string(c.FilesTotal - c.FilesSkipped), 3},
  };
  if (!counts_files) {
    fields.push_back(
        {ShownText(SizeAndUnit(c.BytesDone)) + " из " + ShownText(SizeAndUnit(c.BytesTotal - c.BytesSkipped)),
         2});
    fields.push_back({ShownText(SizeAndUnit(static_cast<std::int64_t>(rate))) + "/с", 4});
  }
  // 600 MB left at 10 MB/s gives 60 seconds, shown as 00:01:00.
  if (rate > 0) fields.push_back({"осталось " + Clock((whole - done) / rate), 5});
  const std::string& file = state.Transfer.CurrentSourcePath;
  return Fit(std::move(fields), file.empty() ? "" : ShownText(FileNamePart(file)), columns);
}

}  // namespace copier::cli
