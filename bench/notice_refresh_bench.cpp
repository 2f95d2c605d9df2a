// The scan's notice at an update interval of 1 ms against the usual 50 ms, on the same tree in the same
// iteration, with the real notice window: the scan may refresh its notice at every millisecond, and the
// ratio of the two scan times is what those refreshes cost. Without a display it runs offscreen; run it
// under X (DISPLAY set) to count what the window system adds. Compare the processor times on a shared
// machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "engine/engine_state.h"
#include "engine/scanner.h"
#include "job/job_list.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"
#include "support/scripted_window.h"
#include "ui/notice.h"

namespace copier {
namespace {

constexpr int kFolders = 400;
constexpr int kFilesPerFolder = 100;

// 400 folders of 100 empty files each, with Cyrillic names of varied lengths, so that the notice's
// current-folder line changes its width from folder to folder as in a real tree.
std::filesystem::path BuildTree() {
  std::string pattern = "/tmp/notice-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const std::filesystem::path root = pattern;
  for (int folder = 0; folder < kFolders; ++folder) {
    const auto folder_path =
        root / ("Папка_" + std::string(static_cast<std::size_t>(folder % 17), 'x') + std::to_string(folder));
    std::filesystem::create_directories(folder_path);
    for (int file = 0; file < kFilesPerFolder; ++file) {
      const auto file_path = folder_path / ("снимок_" + std::to_string(file) + ".jpg");
      const int descriptor = open(file_path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (descriptor < 0) return {};
      close(descriptor);
    }
  }
  return root;
}

// The engine's test window, with the program's own notice in place of the recorded one.
class WindowWithNotice : public test::ScriptedWindow {
 public:
  std::unique_ptr<Notice> OpenScanNotice(std::string_view text) override {
    return ui::OpenNotice(text, {{3, 29}, {0, 255, 0}, {0, 0, 255}, 8, 4});
  }
};

double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct ScanTimes {
  double wall = 0;
  double processor = 0;
  int files = 0;
};

// Stage 1 of one block under the scan's notice, as the driver sets it up.
ScanTimes TimeScan(const std::filesystem::path& tree, const char* update_interval) {
  WindowWithNotice window;
  window.options.UpdateInterval = update_interval;
  EngineState engine;
  engine.JobList = {SourceLine(Cp1251FromUtf8(tree.string())), DestinationLine("/nowhere")};
  engine.Driver.CurrentSourceFolder = GetAttribute(engine.JobList.front(), kSourceTag, kPathAttribute);
  TickContext context;
  context.BlockFirstLine = 2;
  context.BlockEnd = context.InsertAt = std::ssize(engine.JobList);
  const double wall_start = engine.Clock();
  const double processor_start = ProcessorSeconds();
  context.TickStart = wall_start;
  context.ScanNotice = window.OpenScanNotice("Сбор информации о файлах ..."_cpv);
  ScanFolder(engine, window, context, engine.Driver.CurrentSourceFolder, "*");
  context.ScanNotice.reset();
  return {(engine.Clock() - wall_start) / 1000, ProcessorSeconds() - processor_start,
          engine.Counters.FilesTotal};
}

void BM_ScanAt1msAgainst50ms(benchmark::State& state, const std::filesystem::path& tree) {
  ScanTimes usual_total, fast_total;
  for (auto _ : state) {
    const ScanTimes usual = TimeScan(tree, "50");
    const ScanTimes fast = TimeScan(tree, "1");
    if (usual.files != kFolders * kFilesPerFolder || fast.files != usual.files) {
      state.SkipWithError("the scan did not find every file");
      return;
    }
    state.SetIterationTime(fast.wall);
    usual_total.wall += usual.wall;
    usual_total.processor += usual.processor;
    fast_total.wall += fast.wall;
    fast_total.processor += fast.processor;
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["scan_50ms_ms"] = usual_total.wall / iterations * 1000;
  state.counters["scan_1ms_ms"] = fast_total.wall / iterations * 1000;
  state.counters["ratio"] = fast_total.wall / usual_total.wall;
  state.counters["cpu_ratio"] = fast_total.processor / usual_total.processor;
}

}  // namespace
}  // namespace copier

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const std::filesystem::path tree = copier::BuildTree();
  if (tree.empty()) {
    std::fprintf(stderr, "cannot build the tree in /tmp\n");
    return 1;
  }
  copier::TimeScan(tree, "50");  // warms the cache
  benchmark::RegisterBenchmark("ScanAt1msAgainst50ms", copier::BM_ScanAt1msAgainst50ms, tree)
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(tree, ignored);
  return 0;
}
