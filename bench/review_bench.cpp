// The review window on a job of N files, offscreen: opening it and moving every file to the forbidden
// list and back. The time must grow in step with N, at most about 2.2 times per doubling. The plain single
// moves, run once at a small size, show what rebuilding the target once per bulk move saves.
// On a shared machine, run with --benchmark_enable_random_interleaving=true and compare the processor
// times (the CPU column), as waiting for a processor would swamp the window's own time; the fastest of the
// repetitions is the figure to compare.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/review.h"
#include "engine/review_moves.h"
#include "engine/review_moves_reference.h"
#include "job/job_list.h"
#include "platform/cp1251.h"
#include "support/keep_freed_memory.h"
#include "ui/Unit2.h"

namespace copier {
namespace {

constexpr int kFilesPerFolder = 100;

// One block of `files` file lines in folders of a hundred files each, all for the main list.
LineList Job(int files) {
  LineList job = {SourceLine("C:\\Источник"_cpv), DestinationLine("D:\\Копия"_cpv)};
  std::string folder;
  for (int file = 0; file < files; ++file) {
    if (file % kFilesPerFolder == 0) {
      folder = "\\Папка "_cp + std::to_string(file / kFilesPerFolder);
      job.push_back(FolderLine(folder));
    }
    job.push_back(FileLine(folder + "\\файл "_cp + std::to_string(file) + ".dat",
                           SizeText(std::int64_t{file} * 1000 + 1), ""));
  }
  return job;
}

void BM_ReviewAllToForbiddenAndBack(benchmark::State& state) {
  const auto files = static_cast<std::size_t>(state.range(0));
  EngineState engine;
  engine.JobList = Job(static_cast<int>(files));
  ui::TForm2 window(engine);
  bool complete = true;
  for (auto _ : state) {
    window.FormShow();
    window.show();
    QApplication::processEvents();
    window.Button8Click();
    QApplication::processEvents();
    complete = complete && window.Lists().Forbidden.size() == files + 2;
    window.Button6Click();
    QApplication::processEvents();
    complete = complete && window.Lists().Main.size() == files + 2;
    window.hide();
  }
  if (!complete) state.SkipWithError("files were lost or left behind");
  state.SetComplexityN(state.range(0));
}

// Other work on the machine only ever adds time, so the fastest of several runs is the figure to compare.
double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_ReviewAllToForbiddenAndBack)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", Fastest)
    ->Complexity(benchmark::oN);

// The same two moves on the lists alone, once plainly and once as the window does them.
void BM_PlainMovesAllToForbiddenAndBack(benchmark::State& state) {
  const ReviewLists lists = BuildReviewLists(Job(static_cast<int>(state.range(0))));
  ReviewLists plain;
  for (auto _ : state) {
    plain = lists;
    test::ReferenceBulkMove(plain.Main, plain.Forbidden, false);
    test::ReferenceBulkMove(plain.Forbidden, plain.Main, true);
  }
  ReviewLists fast = lists;
  BulkMove(fast.Main, fast.Forbidden, ItemText::Keep, {});
  BulkMove(fast.Forbidden, fast.Main, ItemText::DropVerdict, {});
  if (fast.Main != plain.Main || fast.Forbidden != plain.Forbidden) state.SkipWithError("the moves disagree");
}
BENCHMARK(BM_PlainMovesAllToForbiddenAndBack)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace copier

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  copier::test::KeepFreedMemory();
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
