#include "engine/progress.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/formatting.h"
#include "platform/name_escape.h"

namespace copier {

namespace {

constexpr std::string_view kByteUnit = "байт"_cpv;
constexpr int kPercentWidth = 5;

// Rates and bar lengths go to the nearest whole number, a half to the even neighbour: the default
// floating-point rounding mode, which the program never changes.
std::int64_t RoundHalfToEven(double value) {
  return std::llrint(value);
}

std::string SizeNumber(const SizeWithUnit& size) {
  return FormatFixed(size.value, size.unit == kByteUnit ? 0 : 3);
}

std::string FilesText(const OperationCounters& counters) {
  std::string text = "Количество обработанных файлов: "_cp + std::to_string(counters.FilesDone) + " / ";
  if (counters.FilesSkipped > 0) {
    text += std::to_string(counters.FilesTotal - counters.FilesSkipped) + " из "_cp;
  }
  return text + std::to_string(counters.FilesTotal);
}

std::string BytesText(const OperationCounters& counters) {
  const std::int64_t to_do = counters.BytesTotal - counters.BytesSkipped;
  std::string text = "Общий размер файлов: "_cp + SizeAndUnit(counters.BytesDone) + " / ";
  if (counters.FilesSkipped > 0) text += SizeAndUnit(to_do) + " из "_cp;
  return text + SizeAndUnit(counters.BytesTotal) + " (" +
         PercentOf(kPercentWidth, static_cast<double>(counters.BytesDone), static_cast<double>(to_do)) + ")";
}

std::string CurrentFileText(std::int64_t bytes_done, std::int64_t file_size) {
  return "Размер файла: "_cp + SizeAndUnit(bytes_done) + " / " + SizeAndUnit(file_size) + " (" +
         PercentOf(kPercentWidth, static_cast<double>(bytes_done), static_cast<double>(file_size)) + ")";
}

// Copy and Move count bytes, Delete counts files.
std::string SpeedText(std::string_view start, std::int64_t rate, bool counts_files) {
  std::string text(start);
  if (counts_files) {
    // The count gets a blank of its own, so two blanks follow the colon of the start text.
    text += " ";
    text += CountWithNoun(rate, "файл"_cpv, "файла"_cpv, "файлов"_cpv);
  } else {
    text += SizeAndUnit(rate);
  }
  text += " / сек"_cpv;
  return text;
}

struct Rates {
  double average = 0;      // bytes or files per second
  DateTime remaining = 0;  // days
};

Rates AverageAndRemaining(const OperationCounters& counters, bool counts_files, DateTime elapsed) {
  if (elapsed <= 0) return {};
  const auto done =
      counts_files ? static_cast<double>(counters.FilesDone) : static_cast<double>(counters.BytesDone);
  const auto left =
      counts_files ? static_cast<double>(std::int64_t{counters.FilesTotal} - counters.FilesSkipped -
                                         counters.FilesDone)
                   : static_cast<double>(counters.BytesTotal - counters.BytesSkipped - counters.BytesDone);
  Rates rates;
  rates.average = done / (elapsed * kSecondsPerDay);
  // More done than listed (files that grew, failed files read twice) would give a negative time; it
  // shows as zero, and the end time as now.
  if (rates.average > 0) rates.remaining = std::max(left / rates.average / kSecondsPerDay, 0.0);
  return rates;
}

// Samples the current speed once more than a second has passed since the last sample.
void SampleCurrentSpeed(OperationCounters& counters, WindowOperations& ops, bool counts_files, DateTime now) {
  const DateTime since_sample = now - counters.IntervalStart;
  if (since_sample <= 1.0 / kSecondsPerDay) return;
  const double seconds = since_sample * kSecondsPerDay;
  const auto amount = counts_files ? static_cast<double>(counters.IntervalFiles)
                                   : static_cast<double>(counters.IntervalBytes);
  ops.SetStatusLine(StatusLine::Label14, SpeedText("Текущая скорость операции: "_cpv,
                                                   RoundHalfToEven(amount / seconds), counts_files));
  counters.IntervalStart = now;
  counters.IntervalBytes = 0;
  counters.IntervalFiles = 0;
}

void DrawBar(const OperationCounters& counters, WindowOperations& ops, bool counts_files) {
  const double part = counts_files ? counters.FilesDone : static_cast<double>(counters.BytesDone);
  const double whole = counts_files ? counters.FilesTotal - counters.FilesSkipped
                                    : static_cast<double>(counters.BytesTotal - counters.BytesSkipped);
  ops.DrawProgressBar(static_cast<int>(RoundHalfToEven(Proportion(ops.ProgressBarWidth(), part, whole))));
}

}  // namespace

std::string SizeAndUnit(std::int64_t bytes) {
  const SizeWithUnit size = SizeInUnits(bytes);
  return SizeNumber(size) + " " + std::string(size.unit);
}

std::string DurationText(DateTime duration) {
  const CalendarTime time = ToCalendar(std::max(duration, 0.0));
  return ZeroPadded(time.hour, 2) + " час "_cp + ZeroPadded(time.minute, 2) + " мин "_cp +
         ZeroPadded(time.second, 2) + " сек"_cp;
}

std::int64_t FileSizeAt(const LineSizeList& sizes, LineIndex index) {
  if (sizes.empty()) return 0;
  const auto last = static_cast<LineIndex>(sizes.size()) - 1;
  return sizes[static_cast<std::size_t>(std::clamp(index, LineIndex{0}, last))];
}

std::string ShortenPath(WindowOperations& ops, std::string_view path) {
  if (ops.TextWidth(path) <= kCurrentFileLineWidth) return std::string(path);
  // A cut inside an escape would show the rest of it as text, so cuts fall between characters.
  std::vector<std::size_t> cuts;
  for (std::size_t at = 0; at < path.size(); at += CharacterAt(path, at).length)
    cuts.push_back(at);
  cuts.push_back(path.size());
  const auto shortened = [&](std::size_t cut) { return "..." + std::string(path.substr(cuts[cut])); };
  // Dropping a leading character never widens the text, so the fewest characters to drop are found by
  // halving rather than by measuring one cut after another. Dropping every character is where it stops
  // even if the dots alone were too wide.
  std::size_t fits_not = 0;
  std::size_t fits = cuts.size() - 1;
  while (fits_not < fits) {
    const std::size_t middle = fits_not + (fits - fits_not) / 2;
    if (ops.TextWidth(shortened(middle)) <= kCurrentFileLineWidth) {
      fits = middle;
    } else {
      fits_not = middle + 1;
    }
  }
  return shortened(fits);
}

void ShowProgress(EngineState& state, WindowOperations& ops) {
  OperationCounters& counters = state.Counters;
  const bool counts_files = ops.Options().Mode == OperationMode::Delete;

  ops.SetStatusLine(StatusLine::Label3, FilesText(counters));
  ops.SetStatusLine(StatusLine::Label4, counts_files ? std::string() : BytesText(counters));
  ops.SetStatusLine(StatusLine::Label5, "Файл:"_cpv);
  ops.SetStatusLine(StatusLine::Label6, ShortenPath(ops, state.Transfer.CurrentSourcePath));
  const std::int64_t file_size = FileSizeAt(state.LineSizes, state.Driver.CurrentLineIndex);
  ops.SetStatusLine(StatusLine::Label7,
                    counts_files ? std::string() : CurrentFileText(counters.FileBytesDone, file_size));

  const DateTime now = Now();
  // An operation that ended before its transfer began (a cancel in the review) has no pace to forecast
  // from.
  const bool transfer_began = counters.StartTime != 0;
  const bool forecast = transfer_began || state.Driver.RunState != RunStateValue::Stop;
  if (!transfer_began) counters.StartTime = now;
  ops.SetStatusLine(StatusLine::Label8, "Время начала операции: "_cp + DateTimeText(counters.StartTime));
  const DateTime elapsed = now - counters.StartTime;
  ops.SetStatusLine(StatusLine::Label9, "Прошло времени: "_cp + DurationText(elapsed));
  ops.SetStatusLine(StatusLine::Label10, "Осталось времени:"_cpv);

  const Rates rates = AverageAndRemaining(counters, counts_files, elapsed);
  ops.SetStatusLine(StatusLine::Label11, DurationText(rates.remaining));
  // Once the operation has ended, its end is known and no estimate.
  const DateTime end = state.Driver.RunState == RunStateValue::Stop ? now : now + rates.remaining;
  ops.SetStatusLine(StatusLine::Label12,
                    forecast ? "Время завершения операции: "_cp + DateTimeText(end) : std::string());
  ops.SetStatusLine(StatusLine::Label13, SpeedText("Средняя скорость операции: "_cpv,
                                                   RoundHalfToEven(rates.average), counts_files));
  SampleCurrentSpeed(counters, ops, counts_files, now);
  DrawBar(counters, ops, counts_files);

  const bool past_last_line = state.Driver.CurrentLineIndex >= static_cast<LineIndex>(state.JobList.size());
  if (past_last_line || state.Driver.RunState == RunStateValue::Stop) {
    for (const StatusLine line : {StatusLine::Label5, StatusLine::Label6, StatusLine::Label7,
                                  StatusLine::Label10, StatusLine::Label11, StatusLine::Label14}) {
      ops.SetStatusLine(line, "");
    }
  }
}

}  // namespace copier
