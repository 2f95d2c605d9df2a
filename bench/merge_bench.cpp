// Saving a large job list into a job file that already holds half of it: the time must grow in step with
// the number of lines. The plain merge, run once at the smallest size, shows what the indexing saves.
// On a shared machine, run with --benchmark_enable_random_interleaving=true so that a slow spell does not
// fall on one size alone; the fastest of the repetitions is the figure to compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "job/job_list.h"
#include "job/merge_reference.h"
#include "platform/cp1251.h"
#include "support/keep_freed_memory.h"

namespace copier {
namespace {

constexpr int kBlocks = 10;
constexpr int kFilesPerFolder = 100;

struct MergeInput {
  LineList job_list;
  LineList target;
};

// Ten blocks of `files_per_block` file lines in folders of a hundred files each. The file holds every block
// with all its folders but only every other file, marked done.
MergeInput MakeInput(int files_per_block) {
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
      const std::string path = folder + "\\файл "_cp + std::to_string(file) + ".dat";
      const std::string size = SizeText(std::int64_t{file} * 1000 + 1);
      input.job_list.push_back(FileLine(path, size, ""));
      if (file % 2 == 0) input.target.push_back(FileLine(path, size, "+"));
    }
  }
  return input;
}

// Every block is found, so the merge adds exactly the missing file lines.
bool MergedCompletely(const MergeInput& input, const LineList& merged) {
  return merged.size() == input.job_list.size();
}

void BM_MergeIntoJobFile(benchmark::State& state) {
  test::KeepFreedMemory();
  const MergeInput input = MakeInput(static_cast<int>(state.range(0)));
  bool complete = true;
  for (auto _ : state) {
    // The file's lines come fresh from loading it, as a save does; loading and freeing them are not timed.
    state.PauseTiming();
    LineList target = input.target;
    state.ResumeTiming();
    MergeIntoJobFile(input.job_list, target);
    state.PauseTiming();
    complete = complete && MergedCompletely(input, target);
    LineList().swap(target);
    state.ResumeTiming();
  }
  if (!complete) state.SkipWithError("the merge lost or added lines");
  state.SetComplexityN(state.range(0));
  state.counters["job_lines"] = static_cast<double>(input.job_list.size());
  state.counters["file_lines"] = static_cast<double>(input.target.size());
}
// Other work on the machine only ever adds time, so the fastest of several runs is the figure to compare.
double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_MergeIntoJobFile)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", Fastest)
    ->Complexity(benchmark::oN);

void BM_PlainMerge(benchmark::State& state) {
  const MergeInput input = MakeInput(static_cast<int>(state.range(0)));
  LineList plain;
  for (auto _ : state) {
    state.PauseTiming();
    plain = input.target;
    state.ResumeTiming();
    test::MergeIntoJobFileReference(input.job_list, plain);
  }
  LineList fast = input.target;
  MergeIntoJobFile(input.job_list, fast);
  if (fast != plain) state.SkipWithError("the two merges disagree");
}
BENCHMARK(BM_PlainMerge)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace copier

BENCHMARK_MAIN();
