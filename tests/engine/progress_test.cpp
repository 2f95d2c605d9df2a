/*
 * Tests how ShowProgress fills the window's status lines and progress bar from the engine's
 * counters. It covers counts and sizes with and without skipped files, elapsed, remaining and end
 * times, average and current speed, the file counts used in delete mode, rounding of the bar
 * length, and the lines cleared once the run stops. It also tests FileSizeAt's index clamping, and
 * ShortenPath, which keeps as much of a path's end as fits the current-file line behind "...".
 * ShortenPath is checked against a one-byte-at-a-time reference under uneven character widths.
 */
#include "engine/progress.h"

#include <gtest/gtest.h>

#include <random>

#include "common/formatting.h"
#include "platform/name_escape.h"
#include "support/scripted_window.h"

namespace copier {
namespace {

constexpr std::int64_t kMegabyte = 1048576;
// DateTime counts in days, so one second is 1/86400 of a unit.
constexpr DateTime kSecond = 1.0 / kSecondsPerDay;

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.JobList = {SourceLine("C:\\src"), DestinationLine("D:\\dst"), FolderLine(""),
                     FileLine("\\big.bin", "6291456 байт"_cp, ""),
                     FileLine("\\small.txt", "512 байт"_cp, "")};
    state.LineSizes = {0, 0, 0, 6 * kMegabyte, 512};
    state.Driver.RunState = RunStateValue::Process;
    state.Driver.CurrentLineIndex = 3;
    state.Transfer.CurrentSourcePath = "C:\\src\\big.bin";
    // A transfer that began a little while ago and was sampled just now.
    state.Counters.StartTime = Now() - 100 * kSecond;
    state.Counters.IntervalStart = Now();
  }

  std::string Shown(StatusLine line) const { return window.StatusText(line); }

  EngineState state;
  test::ScriptedWindow window;
};

// With skipped files the totals read "done / total minus skipped из total": 12 − 2 = 10 files and
// 12 − 2 = 10 MiB. Percentages keep four digits (0,000%, 15,00%, 195,1%), and reading more than
// the file's size is not capped at 100%.
TEST_F(ProgressTest, CountsAndSizesWithAndWithoutSkippedFiles) {
  const struct {
    std::int32_t files_done, files_total, files_skipped;
    std::int64_t bytes_done, bytes_total, bytes_skipped, file_bytes_done;
    LineIndex line;
    std::string files, bytes, file;
  } cases[] = {
      {0, 5, 0, 0, 12 * kMegabyte, 0, 0, 4, "Количество обработанных файлов: 0 / 5"_cp,
       "Общий размер файлов: 0 байт / 12,000 Мбайт (0,000%)"_cp,
       "Размер файла: 0 байт / 512 байт (0,000%)"_cp},
      {3, 12, 2, 3 * kMegabyte / 2, 12 * kMegabyte, 2 * kMegabyte, 3 * kMegabyte / 2, 3,
       "Количество обработанных файлов: 3 / 10 из 12"_cp,
       "Общий размер файлов: 1,500 Мбайт / 10,000 Мбайт из 12,000 Мбайт (15,00%)"_cp,
       "Размер файла: 1,500 Мбайт / 6,000 Мбайт (25,00%)"_cp},
      {1, 2, 0, 999, 1000, 0, 999, 4, "Количество обработанных файлов: 1 / 2"_cp,
       "Общий размер файлов: 999 байт / 0,977 Кбайт (99,90%)"_cp,
       "Размер файла: 999 байт / 512 байт (195,1%)"_cp},
  };
  for (const auto& c : cases) {
    state.Counters.FilesDone = c.files_done;
    state.Counters.FilesTotal = c.files_total;
    state.Counters.FilesSkipped = c.files_skipped;
    state.Counters.BytesDone = c.bytes_done;
    state.Counters.BytesTotal = c.bytes_total;
    state.Counters.BytesSkipped = c.bytes_skipped;
    state.Counters.FileBytesDone = c.file_bytes_done;
    // The line picks the size in the per-file line, while Label6 always shows CurrentSourcePath.
    state.Driver.CurrentLineIndex = c.line;
    ShowProgress(state, window);
    EXPECT_EQ(Shown(StatusLine::Label3), c.files);
    EXPECT_EQ(Shown(StatusLine::Label4), c.bytes);
    EXPECT_EQ(Shown(StatusLine::Label5), "Файл:"_cp);
    EXPECT_EQ(Shown(StatusLine::Label6), "C:\\src\\big.bin");
    EXPECT_EQ(Shown(StatusLine::Label7), c.file);
    EXPECT_EQ(Shown(StatusLine::Label10), "Осталось времени:"_cp);
  }
}

// Half of 400 MiB done in 100 s gives 1:40 elapsed, 1:40 left at the same pace, and 200 MiB / 100
// s = 2 MiB/s.
TEST_F(ProgressTest, TimesAndAverageSpeedOfCopying) {
  state.Counters.BytesTotal = 400 * kMegabyte;
  state.Counters.BytesDone = 200 * kMegabyte;
  ShowProgress(state, window);
  EXPECT_EQ(Shown(StatusLine::Label8), "Время начала операции: "_cp + DateTimeText(state.Counters.StartTime));
  EXPECT_EQ(Shown(StatusLine::Label9), "Прошло времени: 00 час 01 мин 40 сек"_cp);
  EXPECT_EQ(Shown(StatusLine::Label11), "00 час 01 мин 40 сек"_cp);
  EXPECT_EQ(Shown(StatusLine::Label13), "Средняя скорость операции: 2,000 Мбайт / сек"_cp);

  // 25/24 of a day is 25 hours, which the elapsed line shows as 01 час.
  state.Counters.StartTime = Now() - 25.0 / 24;
  ShowProgress(state, window);
  EXPECT_EQ(Shown(StatusLine::Label9), "Прошло времени: 01 час 00 мин 00 сек"_cp);
}

// With nothing read, or more read than listed, there is no time left and the end time is now. A
// start of 0 is set by the call itself, and 30000 bytes in 100 s averages 300 bytes/s.
TEST_F(ProgressTest, NothingReadYetOrMoreThanListedLeavesNoTime) {
  const struct {
    DateTime start;
    std::int64_t bytes_done, bytes_total;
    std::string average;
  } cases[] = {
      {0, 0, 1000, "Средняя скорость операции: 0 байт / сек"_cp},  // the transfer starts with this call
      {Now() - 100 * kSecond, 0, 1000, "Средняя скорость операции: 0 байт / сек"_cp},
      {Now() - 100 * kSecond, 30000, 1000, "Средняя скорость операции: 300 байт / сек"_cp},
  };
  for (const auto& c : cases) {
    state.Counters.StartTime = c.start;
    state.Counters.BytesDone = c.bytes_done;
    state.Counters.BytesTotal = c.bytes_total;
    // The clock may tick during the call, so either second before or after is accepted.
    const std::string before = NowText();
    ShowProgress(state, window);
    const std::string after = NowText();
    EXPECT_NE(state.Counters.StartTime, 0);
    EXPECT_EQ(Shown(StatusLine::Label11), "00 час 00 мин 00 сек"_cp);
    const std::string end = Shown(StatusLine::Label12);
    EXPECT_TRUE(end == "Время завершения операции: "_cp + before ||
                end == "Время завершения операции: "_cp + after)
        << end;
    EXPECT_EQ(Shown(StatusLine::Label13), c.average);
  }
}

// A cancelled run stops with much left to do: once it has ended, the end time is when it ended.
TEST_F(ProgressTest, AnEndedOperationShowsItsEndNotAnEstimate) {
  state.Counters.BytesTotal = 400 * kMegabyte;
  state.Counters.BytesDone = 1 * kMegabyte;
  // Stop with 1 of 400 MiB done would otherwise give a long estimate.
  state.Driver.RunState = RunStateValue::Stop;
  const std::string before = NowText();
  ShowProgress(state, window);
  const std::string after = NowText();
  const std::string end = Shown(StatusLine::Label12);
  EXPECT_TRUE(end == "Время завершения операции: "_cp + before ||
              end == "Время завершения операции: "_cp + after)
      << end;
}

// In delete mode the byte lines are empty and speeds are in files. 1200 of 2400 files in 100 s
// leaves 1:40 and averages 12 files/s, and 42 files in 2 s are 21 files/s. The bar follows the
// file counts.
TEST_F(ProgressTest, DeleteModeCountsFiles) {
  window.options.Mode = OperationMode::Delete;
  state.Counters.FilesTotal = 2400;
  state.Counters.FilesDone = 1200;
  state.Counters.BytesDone = 5000;
  state.Counters.IntervalFiles = 42;
  state.Counters.IntervalStart = Now() - 2 * kSecond;
  ShowProgress(state, window);
  EXPECT_EQ(Shown(StatusLine::Label4), "");
  EXPECT_EQ(Shown(StatusLine::Label7), "");
  EXPECT_EQ(Shown(StatusLine::Label11), "00 час 01 мин 40 сек"_cp);
  EXPECT_EQ(Shown(StatusLine::Label13), "Средняя скорость операции:  12 файлов / сек"_cp);
  EXPECT_EQ(Shown(StatusLine::Label14), "Текущая скорость операции:  21 файл / сек"_cp);
  EXPECT_EQ(window.progress_bar_length, 200);
}

// Under a second since IntervalStart, Label14 and the interval counters stay untouched.
TEST_F(ProgressTest, CurrentSpeedIsSampledOnlyAfterASecond) {
  window.status_lines[StatusLine::Label14] = "earlier";
  state.Counters.IntervalBytes = 4 * kMegabyte;
  state.Counters.IntervalFiles = 3;
  state.Counters.IntervalStart = Now() - 0.5 * kSecond;
  ShowProgress(state, window);
  EXPECT_EQ(Shown(StatusLine::Label14), "earlier");
  EXPECT_EQ(state.Counters.IntervalBytes, 4 * kMegabyte);

  // After 2 s, 4 MiB / 2 s = 2 MiB/s is shown, both interval counters reset and IntervalStart
  // moves to now.
  state.Counters.IntervalStart = Now() - 2 * kSecond;
  ShowProgress(state, window);
  EXPECT_EQ(Shown(StatusLine::Label14), "Текущая скорость операции: 2,000 Мбайт / сек"_cp);
  EXPECT_EQ(state.Counters.IntervalBytes, 0);
  EXPECT_EQ(state.Counters.IntervalFiles, 0);
  EXPECT_GT(state.Counters.IntervalStart, Now() - kSecond);
}

// Length is width × done / (total − skipped), e.g. 400 × 50 / (300 − 100) = 100, and a zero total
// gives 0. Halves round to even: 2,5 → 2, 1,5 → 2, 3,5 → 4.
TEST_F(ProgressTest, BarLengthRoundsHalvesToEven) {
  const struct {
    int width;
    std::int64_t done, total, skipped;
    int length;
  } cases[] = {
      {400, 0, 0, 0, 0}, {400, 50, 200, 0, 100}, {400, 50, 300, 100, 100}, {5, 1, 2, 0, 2},  // 2,5
      {3, 1, 2, 0, 2},                                                                       // 1,5
      {7, 1, 2, 0, 4},                                                                       // 3,5
  };
  for (const auto& c : cases) {
    window.progress_bar_width = c.width;
    state.Counters.BytesDone = c.done;
    state.Counters.BytesTotal = c.total;
    state.Counters.BytesSkipped = c.skipped;
    ShowProgress(state, window);
    EXPECT_EQ(window.progress_bar_length, c.length) << c.width << " " << c.done << "/" << c.total;
  }
}

TEST_F(ProgressTest, PerFileLinesClearWhenTheOperationStopsOrPassesTheLastLine) {
  for (const bool stop : {true, false}) {
    state.Driver.RunState = stop ? RunStateValue::Stop : RunStateValue::Process;
    // Index 5 is one past the last job line, 4.
    state.Driver.CurrentLineIndex = stop ? 3 : 5;
    window.status_lines[StatusLine::Label14] = "earlier";
    ShowProgress(state, window);
    for (const StatusLine line : {StatusLine::Label5, StatusLine::Label6, StatusLine::Label7,
                                  StatusLine::Label10, StatusLine::Label11, StatusLine::Label14}) {
      EXPECT_EQ(Shown(line), "") << static_cast<int>(line);
    }
    // The totals and the average speed stay shown in both cases.
    EXPECT_NE(Shown(StatusLine::Label4), "");
    EXPECT_NE(Shown(StatusLine::Label13), "");
  }
}

// An empty list gives 0, and an index outside the list takes the nearest end: −1 gives the first
// size, 3 the last.
TEST(FileSizeAt, ClampsTheIndexIntoTheList) {
  const LineSizeList sizes = {7, 8, 9};
  EXPECT_EQ(FileSizeAt({}, 0), 0);
  EXPECT_EQ(FileSizeAt(sizes, -1), 7);
  EXPECT_EQ(FileSizeAt(sizes, 1), 8);
  EXPECT_EQ(FileSizeAt(sizes, 3), 9);
}

// Widths that differ per character, so that a cut by character count alone would go wrong.
class UnevenWindow : public test::ScriptedWindow {
 public:
  int TextWidth(std::string_view text) override {
    ++measurements;
    int width = 0;
    for (const char c : text)
      width += 3 + static_cast<unsigned char>(c) % 9;
    return width;
  }
  int measurements = 0;
};

// The reference: a path that fits is kept whole. Otherwise it gets a "..." prefix and loses the
// byte after it one at a time until the text fits or only "..." is left.
std::string ShortenOneByOne(WindowOperations& ops, std::string_view path) {
  if (ops.TextWidth(path) <= kCurrentFileLineWidth) return std::string(path);
  std::string text = "..." + std::string(path);
  while (ops.TextWidth(text) > kCurrentFileLineWidth && text.size() > 3)
    text.erase(3, 1);
  return text;
}

TEST(ShortenPath, KeepsAsMuchOfTheEndAsFits) {
  // 3 + 55 = 58 characters fit exactly, so the path stays whole; the long path keeps "..." and its
  // last 55.
  test::ScriptedWindow window;  // 7 pixels a character: 58 fit
  const std::string fits = "C:\\" + std::string(55, 'a');
  EXPECT_EQ(ShortenPath(window, fits), fits);
  const std::string path = "C:\\" + std::string(100, 'a') + "\\фото.jpg"_cp;
  const std::string shown = ShortenPath(window, path);
  EXPECT_EQ(shown, "..." + path.substr(path.size() - 55));

  UnevenWindow uneven;
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string long_path = "D:";
    const auto length = std::uniform_int_distribution<std::size_t>(0, 200)(random);
    while (long_path.size() < length)
      long_path += static_cast<char>(std::uniform_int_distribution<int>(32, 255)(random));
    // Random bytes from 32 to 255 and lengths up to 200 must give exactly the reference's cut.
    EXPECT_EQ(ShortenPath(uneven, long_path), ShortenOneByOne(uneven, long_path)) << long_path;
  }

  // On a 4008-byte path the reference would measure once per dropped byte, while ShortenPath must
  // stay under 20 measurements.
  uneven.measurements = 0;
  const std::string very_long = std::string(4000, 'x') + "\\end.txt";
  EXPECT_TRUE(ShortenPath(uneven, very_long).ends_with("\\end.txt"));
  EXPECT_LT(uneven.measurements, 20);
}

// The path is built from the escapes HeldFromSystem returns, so any cut inside one would leave a
// broken escape.
TEST(ShortenPath, CutsBetweenCharactersNeverInsideAnEscape) {
  test::ScriptedWindow window;
  std::string path = "/home/u/";
  for (int i = 0; i < 60; ++i)
    path += HeldFromSystem("😀");
  const std::string shown = ShortenPath(window, path);
  ASSERT_TRUE(shown.starts_with("...")) << shown;
  const std::string kept = shown.substr(3);
  EXPECT_TRUE(path.ends_with(kept)) << shown;
  // The kept part must start with a whole escape, and its size must be a multiple of 9, the length
  // the test takes for each escape.
  EXPECT_TRUE(kept.starts_with(HeldFromSystem("😀")) && kept.size() % 9 == 0)
      << "whole escapes only: " << shown;
}

}  // namespace
}  // namespace copier
