#include "engine/progress.h"

#include <algorithm>
#include <cmath>

#include "common/formatting.h"

namespace copier {

namespace {

// Rates go to the nearest whole number, a half to the even neighbour: the default floating-point
// rounding mode, which the program never changes.
std::int64_t RoundHalfToEven(double value) {
  return std::llrint(value);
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
void SampleCurrentSpeed(OperationCounters& counters, bool counts_files, DateTime now) {
  const DateTime since_sample = now - counters.IntervalStart;
  if (since_sample <= 1.0 / kSecondsPerDay) return;
  const double seconds = since_sample * kSecondsPerDay;
  const auto amount = counts_files ? static_cast<double>(counters.IntervalFiles)
                                   : static_cast<double>(counters.IntervalBytes);
  counters.CurrentRate = RoundHalfToEven(amount / seconds);
  counters.IntervalStart = now;
  counters.IntervalBytes = 0;
  counters.IntervalFiles = 0;
}

}  // namespace

std::int64_t FileSizeAt(const LineSizeList& sizes, LineIndex index) {
  if (sizes.empty()) return 0;
  const auto last = static_cast<LineIndex>(sizes.size()) - 1;
  return sizes[static_cast<std::size_t>(std::clamp(index, LineIndex{0}, last))];
}

ProgressSnapshot TakeProgressSnapshot(EngineState& state, OperationMode mode) {
  OperationCounters& counters = state.Counters;
  ProgressSnapshot progress;
  progress.CountsFiles = mode == OperationMode::Delete;
  progress.FilesDone = counters.FilesDone;
  progress.FilesTotal = counters.FilesTotal;
  progress.FilesSkipped = counters.FilesSkipped;
  progress.BytesDone = counters.BytesDone;
  progress.BytesTotal = counters.BytesTotal;
  progress.BytesSkipped = counters.BytesSkipped;
  progress.CurrentFile = state.Transfer.CurrentSourcePath;
  progress.FileBytesDone = counters.FileBytesDone;
  progress.FileSize = FileSizeAt(state.LineSizes, state.Driver.CurrentLineIndex);

  const DateTime now = Now();
  const bool stopped = state.Driver.RunState == RunStateValue::Stop;
  // An operation that ended before its transfer began (a cancel in the review) has no pace to forecast
  // from.
  const bool transfer_began = counters.StartTime != 0;
  const bool forecast = transfer_began || !stopped;
  if (!transfer_began) counters.StartTime = now;
  progress.StartTime = counters.StartTime;
  progress.Elapsed = now - counters.StartTime;
  const Rates rates = AverageAndRemaining(counters, progress.CountsFiles, progress.Elapsed);
  progress.Remaining = rates.remaining;
  // Once the operation has ended, its end is known and no estimate.
  if (forecast) progress.End = stopped ? now : now + rates.remaining;
  progress.AverageRate = RoundHalfToEven(rates.average);
  SampleCurrentSpeed(counters, progress.CountsFiles, now);
  progress.CurrentRate = counters.CurrentRate;
  progress.Ended = stopped || state.Driver.CurrentLineIndex >= static_cast<LineIndex>(state.JobList.size());
  return progress;
}

void ShowProgress(EngineState& state, WindowOperations& ops) {
  ops.ShowProgress(TakeProgressSnapshot(state, ops.Options().Mode));
}

}  // namespace copier
