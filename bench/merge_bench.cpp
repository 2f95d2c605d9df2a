// Saving a job list into a job file: the time must grow in step with the size of the file and the list,
// whatever they hold: about twice the time for twice the lines in every family below. The plain merge, run
// once per input where it is not too slow, shows what the indexing saves. Times are processor times.
// On a shared machine, run with --benchmark_enable_random_interleaving=true so that a slow spell does not
// fall on one size alone; the fastest of the repetitions is the figure to compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "job/job_list.h"
#include "job/merge_reference.h"
#include "platform/cp1251.h"
#include "support/hand_edited_job_file.h"
#include "support/keep_freed_memory.h"

namespace copier {
namespace {

using test::MergeInput;

constexpr int kBlocks = 10;
constexpr int kFilesPerFolder = 100;

// The file line a user writes by hand for a path that holds a double quote.
std::string HandWrittenFileLine(std::string_view path, std::string_view size) {
  return "<Файл путь='"_cp + std::string(path) + "' размер=\""_cp + std::string(size) + "\" инфо=\"\">"_cp;
}

// Ten blocks of `files_per_block` file lines in folders of a hundred files each. The file holds every block
// with all its folders but only every other file, marked done. Odd paths hold the closing `" `, as only a
// hand-edited job list can give them, so that every search for them takes the finder's way.
MergeInput MakeInput(int files_per_block, bool odd_paths = false) {
  MergeInput input;
  for (int block = 0; block < kBlocks; ++block) {
    const std::string number = std::to_string(block);
    for (LineList* lines : {&input.job_list, &input.target}) {
      lines->push_back(SourceLine("C:\\Источник\\"_cp + number));
      lines->push_back(DestinationLine("D:\\Копия\\"_cp + number));
    }
    std::string folder;
    for (int file = 0; file < files_per_block; ++file) {
      if (file % kFilesPerFolder == 0) {
        folder = "\\Папка "_cp + std::to_string(file / kFilesPerFolder);
        input.job_list.push_back(FolderLine(folder));
        input.target.push_back(FolderLine(folder));
      }
      const std::string path =
          folder + (odd_paths ? "\\файл\" "_cp : "\\файл "_cp) + std::to_string(file) + ".dat";
      const std::string size = SizeText(std::int64_t{file} * 1000 + 1);
      input.job_list.push_back(odd_paths ? HandWrittenFileLine(path, size) : FileLine(path, size, ""));
      if (file % 2 == 0) input.target.push_back(FileLine(path, size, "+"));
    }
  }
  return input;
}

// A file of `blocks` blocks of ten files. The job list locates the middle block, puts `boundaries` block
// boundaries right after it, each with a file, then locates every one of them again and again, each time
// through a header text held by the next and by the one before.
MergeInput BlocksPutAtOnePlace(int blocks, int boundaries) {
  MergeInput input;
  const auto file = [](const std::string& name) { return FileLine("\\" + name, "1 байт"_cpv, ""); };
  for (int block = 0; block < blocks; ++block) {
    input.target.push_back(SourceLine("C:\\" + std::to_string(block)));
    input.target.push_back(DestinationLine("D:\\"));
    for (int i = 0; i < 10; ++i)
      input.target.push_back(file(std::to_string(i)));
  }
  const std::string middle = "C:\\" + std::to_string(blocks / 2);
  input.job_list = {SourceLine(middle), DestinationLine("D:\\")};
  const auto source = [](int i) { return SourceLine("P" + std::to_string(i)); };
  const auto destination = [](int i) { return DestinationLine("Q" + std::to_string(i)); };
  for (int i = 0; i < boundaries; ++i) {
    // Its own source path is empty, so it locates nothing and lands where the last located block ends.
    input.job_list.push_back(SourceLine("") + " " + source(i) + " " + destination(i));
    input.job_list.push_back(file("b" + std::to_string(i)));
  }
  for (int round = 0; round < 4; ++round) {
    for (int i = 1; i < boundaries; ++i) {
      const bool forward = (i + round) % 2 == 0;
      input.job_list.push_back(source(forward ? i - 1 : i));
      input.job_list.push_back(destination(forward ? i : i - 1));
      input.job_list.push_back(file("b" + std::to_string(i)));
      input.job_list.push_back(file("r" + std::to_string(round)));
    }
  }
  return input;
}

// Processor time: on a shared machine the time spent waiting for a processor would swamp the merge's own.
double SecondsOf(const auto& work) {
  const std::clock_t start = std::clock();
  work();
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// Times the merge alone: the file's lines come fresh from loading it, as a save does, and loading and
// freeing them are not timed. The fastest run is kept for a comparison with the plain merge.
void RunMerges(benchmark::State& state, const MergeInput& input, double& fastest) {
  test::KeepFreedMemory();
  for (auto _ : state) {
    LineList target = input.target;
    const double seconds = SecondsOf([&] { MergeIntoJobFile(input.job_list, target); });
    state.SetIterationTime(seconds);
    fastest = std::min(fastest, seconds);
  }
  state.counters["job_lines"] = static_cast<double>(input.job_list.size());
  state.counters["file_lines"] = static_cast<double>(input.target.size());
}

// The plain merge's time on an input, measured once per input, and whether the two merges agree.
struct PlainRun {
  double seconds = 0;
  bool agrees = false;
};
PlainRun RunPlainMerge(const MergeInput& input) {
  LineList plain = input.target;
  const double seconds = SecondsOf([&] { test::MergeIntoJobFileReference(input.job_list, plain); });
  LineList fast = input.target;
  MergeIntoJobFile(input.job_list, fast);
  return {seconds, fast == plain};
}

// Other work on the machine only ever adds time, so the fastest of several runs is the figure to compare.
double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

// Times the merge of generated jobs of state.range(0) files per block; every block is found, so the merge
// adds exactly the missing file lines.
void TimeGeneratedMerges(benchmark::State& state, bool odd_paths) {
  const MergeInput input = MakeInput(static_cast<int>(state.range(0)), odd_paths);
  double fastest = std::numeric_limits<double>::max();
  RunMerges(state, input, fastest);
  LineList merged = input.target;
  MergeIntoJobFile(input.job_list, merged);
  if (merged.size() != input.job_list.size()) state.SkipWithError("the merge lost or added lines");
  state.SetComplexityN(state.range(0));
}

// Fastest of five runs at each size, with a fit that shows whether the time grows with the size alone.
void FastestOfFive(benchmark::internal::Benchmark* runs) {
  runs->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ComputeStatistics("min", Fastest)
      ->Complexity(benchmark::oN);
}

void DoublingSizes(benchmark::internal::Benchmark* runs) {
  FastestOfFive(runs->Arg(10000)->Arg(20000)->Arg(40000));
}

void BM_MergeIntoJobFile(benchmark::State& state) {
  TimeGeneratedMerges(state, false);
}
BENCHMARK(BM_MergeIntoJobFile)->Apply(DoublingSizes);

void BM_PlainMerge(benchmark::State& state) {
  const MergeInput input = MakeInput(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const PlainRun plain = RunPlainMerge(input);
    state.SetIterationTime(plain.seconds);
    if (!plain.agrees) state.SkipWithError("the two merges disagree");
  }
}
BENCHMARK(BM_PlainMerge)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Every path holds a closing, so every search goes through the finder and the block's ordered marks.
void BM_MergeOddPaths(benchmark::State& state) {
  TimeGeneratedMerges(state, true);
}
BENCHMARK(BM_MergeOddPaths)->Apply(DoublingSizes);

// Hand-edited lines of the given size in KB (the one that prompted this was 108 KB, merged in 52 s), with
// searches in step with their size. The plain merge reads the long lines once per search, so it grows with
// the square of the size; "fast_over_plain" is the fastest merge's time over the plain merge's.
void BM_MergeLongLines(benchmark::State& state) {
  const MergeInput input = test::LongHandEditedLines(static_cast<std::size_t>(state.range(0)) * 1024, 108);
  double fastest = std::numeric_limits<double>::max();
  RunMerges(state, input, fastest);
  static std::map<std::int64_t, PlainRun> plain_runs;
  if (!plain_runs.contains(state.range(0))) plain_runs[state.range(0)] = RunPlainMerge(input);
  const PlainRun& plain = plain_runs[state.range(0)];
  if (!plain.agrees) state.SkipWithError("the two merges disagree");
  state.counters["plain_ms"] = plain.seconds * 1000;
  state.counters["fast_over_plain"] = fastest / plain.seconds;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MergeLongLines)->Arg(54)->Arg(108)->Arg(216)->Arg(432)->Apply(FastestOfFive);

// Boundaries put one after another at one place, and blocks located again and again.
void BM_MergeBlocksPutAtOnePlace(benchmark::State& state) {
  const int boundaries = static_cast<int>(state.range(0));
  const MergeInput input = BlocksPutAtOnePlace(boundaries / 4, boundaries);
  double fastest = std::numeric_limits<double>::max();
  RunMerges(state, input, fastest);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MergeBlocksPutAtOnePlace)->Apply(DoublingSizes);

}  // namespace
}  // namespace copier

BENCHMARK_MAIN();
