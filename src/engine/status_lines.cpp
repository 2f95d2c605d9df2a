/*
 * Turns one ProgressSnapshot into the texts of the status lines and the length of the bar.
 * StatusLinesOf fills each line by its StatusLine index and leaves empty what does not apply. A
 * file count has no byte lines, and an ended operation has no current file, time left or current
 * speed. Sizes pass through SizeInUnits and durations through ToCalendar.
 */
#include "engine/status_lines.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "common/formatting.h"
#include "platform/cp1251.h"

namespace copier {

namespace {

constexpr std::string_view kByteUnit = "байт"_cpv;
constexpr int kPercentWidth = 5;

std::string SizeNumber(const SizeWithUnit& size) {
  // Whole bytes get no decimals and any larger unit gets three, as in "1,500 Мбайт".
  return FormatFixed(size.value, size.unit == kByteUnit ? 0 : 3);
}

std::string FilesText(const ProgressSnapshot& progress) {
  std::string text = "Количество обработанных файлов: "_cp + std::to_string(progress.FilesDone) + " / ";
  // With skipped files the middle number is what is left to do: 3 done, 10 listed and 2 skipped
  // give "3 / 8 из 10"; with none skipped, "3 / 10".
  if (progress.FilesSkipped > 0) {
    text += std::to_string(progress.FilesTotal - progress.FilesSkipped) + " из "_cp;
  }
  return text + std::to_string(progress.FilesTotal);
}

std::string BytesText(const ProgressSnapshot& progress) {
  // The percentage is taken of the bytes to do, so skipped files do not keep it below 100.
  const std::int64_t to_do = progress.BytesTotal - progress.BytesSkipped;
  std::string text = "Общий размер файлов: "_cp + SizeAndUnit(progress.BytesDone) + " / ";
  if (progress.FilesSkipped > 0) text += SizeAndUnit(to_do) + " из "_cp;
  return text + SizeAndUnit(progress.BytesTotal) + " (" +
         PercentOf(kPercentWidth, static_cast<double>(progress.BytesDone), static_cast<double>(to_do)) + ")";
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
    // CountWithNoun picks among the three noun forms by the count.
    text += CountWithNoun(rate, "файл"_cpv, "файла"_cpv, "файлов"_cpv);
  } else {
    text += SizeAndUnit(rate);
  }
  text += " / сек"_cpv;
  return text;
}

}  // namespace

std::array<std::string, kStatusLineCount> StatusLinesOf(const ProgressSnapshot& progress) {
  std::array<std::string, kStatusLineCount> lines;
  const auto line = [&lines](StatusLine which) -> std::string& {
    return lines[static_cast<std::size_t>(which)];
  };
  // A delete counts files, so Label4 and Label7 stay empty.
  const bool counts_bytes = !progress.CountsFiles;
  line(StatusLine::Label3) = FilesText(progress);
  if (counts_bytes) line(StatusLine::Label4) = BytesText(progress);
  line(StatusLine::Label8) = "Время начала операции: "_cp + DateTimeText(progress.StartTime);
  line(StatusLine::Label9) = "Прошло времени: "_cp + DurationText(progress.Elapsed);
  // Label12 stays empty when the operation ended before its transfer began.
  if (progress.End)
    line(StatusLine::Label12) = "Время завершения операции: "_cp + DateTimeText(*progress.End);
  line(StatusLine::Label13) =
      SpeedText("Средняя скорость операции: "_cpv, progress.AverageRate, progress.CountsFiles);
  // An ended operation stops here, leaving Label5, Label6, Label7, Label10, Label11 and Label14
  // empty.
  if (progress.Ended) return lines;
  line(StatusLine::Label5) = "Файл:"_cp;
  line(StatusLine::Label6) = progress.CurrentFile;
  if (counts_bytes) line(StatusLine::Label7) = CurrentFileText(progress.FileBytesDone, progress.FileSize);
  line(StatusLine::Label10) = "Осталось времени:"_cp;
  line(StatusLine::Label11) = DurationText(progress.Remaining);
  // Label14 stays empty before the first sample.
  if (progress.CurrentRate) {
    line(StatusLine::Label14) =
        SpeedText("Текущая скорость операции: "_cpv, *progress.CurrentRate, progress.CountsFiles);
  }
  return lines;
}

int BarLength(const ProgressSnapshot& progress, int width) {
  // The whole leaves out what was skipped, so the bar can reach its full width once all that is to
  // be done is done.
  const double part = progress.CountsFiles ? progress.FilesDone : static_cast<double>(progress.BytesDone);
  const double whole = progress.CountsFiles
                           ? progress.FilesTotal - progress.FilesSkipped
                           : static_cast<double>(progress.BytesTotal - progress.BytesSkipped);
  // The default floating-point rounding mode, which the program never changes, takes a half to the even
  // neighbour.
  return static_cast<int>(std::llrint(Proportion(width, part, whole)));
}

std::string SizeAndUnit(std::int64_t bytes) {
  const SizeWithUnit size = SizeInUnits(bytes);
  return SizeNumber(size) + " " + std::string(size.unit);
}

std::string DurationText(DateTime duration) {
  // A negative duration is clamped to zero before it is read as a time of day.
  const CalendarTime time = ToCalendar(std::max(duration, 0.0));
  return ZeroPadded(time.hour, 2) + " час "_cp + ZeroPadded(time.minute, 2) + " мин "_cp +
         ZeroPadded(time.second, 2) + " сек"_cp;
}

}  // namespace copier
