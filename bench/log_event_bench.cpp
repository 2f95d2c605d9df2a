// Logging every completed file of a large job must cost the same per file however long the log has
// grown: the time for N files should about double when N doubles. The literal backward scan for the
// current header, timed at small sizes beside it, grows with the square of N.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>

#include "common/paths.h"
#include "engine/engine_state.h"
#include "engine/log_event.h"
#include "engine/operation_log.h"
#include "support/scripted_window.h"

namespace copier {
namespace {

// One block of photos, a hundred to a folder.
struct Job {
  LineList lines;
  std::vector<LineIndex> file_lines;
  std::vector<std::string> source_paths;
};

Job PhotoJob(std::int64_t files) {
  Job job;
  job.lines = {SourceLine("C:\\Фото"_cp), DestinationLine("E:\\Копия"_cp), FolderLine("")};
  std::string folder;
  for (std::int64_t i = 0; i < files; ++i) {
    if (i % 100 == 0) {
      folder.assign(1, '\\');
      folder += std::to_string(2000 + i / 100);
      job.lines.push_back(FolderLine(folder));
    }
    const std::string relative = folder + "\\IMG_" + std::to_string(i) + ".jpg";
    job.file_lines.push_back(static_cast<LineIndex>(job.lines.size()));
    job.lines.push_back(FileLine(relative, SizeText(3145728), ""));
    job.source_paths.push_back("C:\\Фото"_cp + relative);
  }
  return job;
}

void LogEventPerFile(benchmark::State& bench) {
  const Job job = PhotoJob(bench.range(0));
  EngineState state;
  test::ScriptedWindow window;
  state.JobList = job.lines;
  state.LineSizes.assign(job.lines.size(), 3145728);
  state.Driver.Stage = OperationStage::Transfer;
  for (auto _ : bench) {
    bench.PauseTiming();
    ClearLog(state, window);
    AppendToLog(state, window, "Сбор информации о файлах ..."_cpv);
    bench.ResumeTiming();
    for (std::size_t i = 0; i < job.file_lines.size(); ++i) {
      state.Driver.CurrentLineIndex = job.file_lines[i];
      state.Transfer.CurrentSourcePath = job.source_paths[i];
      LogEvent(state, window, LogCategory::FilesDone, "");
    }
    benchmark::DoNotOptimize(state.Log.Lines().data());
  }
  bench.SetItemsProcessed(bench.iterations() * bench.range(0));
}
BENCHMARK(LogEventPerFile)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The header search read literally: back from the second-to-last line to the nearest blank line, and
// the entry compared with the last line below the header.
void LogByBackwardScan(LineList& log, std::string_view category_text, const std::string& entry) {
  std::optional<std::size_t> header;
  for (std::ptrdiff_t i = std::ssize(log) - 2; i >= 0; --i) {
    const auto blank = static_cast<std::size_t>(i);
    if (!log[blank].empty()) continue;
    if (log[blank + 1].find(category_text) != std::string::npos) header = blank + 1;
    break;
  }
  bool is_new = !header;
  if (is_new) {
    log.emplace_back("");
    log.emplace_back(category_text);
  } else {
    is_new = log.back().size() < kEntryIndent.size() || log.back().substr(kEntryIndent.size()) != entry;
  }
  if (is_new) log.push_back(std::string(kEntryIndent) + entry);
}

void BackwardScanPerFile(benchmark::State& bench) {
  const Job job = PhotoJob(bench.range(0));
  const std::string_view category_text = CategoryText(LogCategory::FilesDone);
  for (auto _ : bench) {
    LineList log = {"Сбор информации о файлах ..."_cp};
    for (const std::string& path : job.source_paths)
      LogByBackwardScan(log, category_text, FileNamePart(path));
    benchmark::DoNotOptimize(log.data());
  }
  bench.SetItemsProcessed(bench.iterations() * bench.range(0));
}
BENCHMARK(BackwardScanPerFile)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace copier

BENCHMARK_MAIN();
