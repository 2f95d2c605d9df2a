// The scan of a large tree must cost about what listing it with find costs, and a rescan of a job list that
// already lists the tree, in reverse order, must cost about what the first scan costs. Both sides of each
// ratio are timed in the same iteration, on the same tree, with a warm cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/scanner.h"
#include "job/job_list.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"
#include "support/scripted_window.h"

// posix_spawnp takes the environment as an argument; this process's own is passed on to find
// unchanged.
extern char** environ;

namespace copier {
namespace {

// 10 groups × 100 folders × 100 files gives the 100,000 files the scan must count.
constexpr int kGroups = 10;
constexpr int kFoldersPerGroup = 100;
constexpr int kFilesPerFolder = 100;


// 1,000 folders of 100 files each, in ten groups, with Cyrillic names and sparse files of varied sizes.
std::filesystem::path BuildTree() {
  // mkdtemp rewrites the XXXXXX in place, so the pattern must sit in a writable buffer; an empty
  // path returned on any failure tells main to stop.
  std::string pattern = "/tmp/scan-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const std::filesystem::path root = pattern;
  int file_number = 0;
  for (int group = 0; group < kGroups; ++group) {
    const auto group_folder = root / ("Группа_" + std::to_string(group));
    for (int folder = 0; folder < kFoldersPerGroup; ++folder) {
      const auto folder_path = group_folder / ("Папка_" + std::to_string(folder));
      std::filesystem::create_directories(folder_path);
      for (int file = 0; file < kFilesPerFolder; ++file, ++file_number) {
        const auto file_path = folder_path / ("снимок_" + std::to_string(file) + ".jpg");
        const int descriptor = open(file_path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        // ftruncate only sets a length, so the files stay sparse and cost no writes. Sizes step by
        // 7919 bytes modulo 5,000,000, computed in long: file 1000 gets 7,919,000 mod 5,000,000 =
        // 2,919,000 bytes.
        if (descriptor < 0 || ftruncate(descriptor, (file_number * 7919L) % 5000000) != 0) return {};
        close(descriptor);
      }
    }
  }
  return root;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times a find that prints every entry's size, so it must stat each entry as the scan does. Its
// output goes to /dev/null so the terminal adds nothing. It returns -1 if the spawn, the wait or
// find's exit status fails.
double TimeFind(const std::filesystem::path& tree) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "find", folder = tree.string(), option = "-printf", format = "%s\n";
  // posix_spawnp wants non-const char pointers, hence the mutable strings.
  char* arguments[] = {program.data(), folder.data(), option.data(), format.data(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  int status = 0;
  // The && chain waits only for a child that was spawned, and counts the run only on a normal exit
  // with status 0.
  const bool ran = posix_spawnp(&child, "find", &actions, nullptr, arguments, environ) == 0 &&
                   waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const double seconds = SecondsSince(start);
  posix_spawn_file_actions_destroy(&actions);
  return ran ? seconds : -1;
}

// Scans the job list's one block the way stage 1 sets it up, and returns the time the scan took.
double TimeScan(EngineState& engine, test::ScriptedWindow& window) {
  TickContext context;
  context.ScanNotice = window.OpenScanNotice("");
  engine.Driver.CurrentSourceFolder = GetAttribute(engine.JobList.front(), kSourceTag, kPathAttribute);
  context.BlockFirstLine = 2;
  context.BlockEnd = context.InsertAt = std::ssize(engine.JobList);
  const auto start = std::chrono::steady_clock::now();
  ScanFolder(engine, window, context, engine.Driver.CurrentSourceFolder, "*");
  return SecondsSince(start);
}

LineList NewJob(const std::filesystem::path& tree) {
  return {SourceLine(Cp1251FromUtf8(tree.string())), DestinationLine("/nowhere")};
}

// Reports each side as milliseconds per iteration, and the ratio of the totals. For example, a
// find total of 0.2 s over 5 iterations reports 40 ms.
void ReportRatio(benchmark::State& state, const char* reference_name, double reference, const char* name,
                 double measured) {
  const auto iterations = static_cast<double>(state.iterations());
  state.counters[reference_name] = reference / iterations * 1000;
  state.counters[name] = measured / iterations * 1000;
  state.counters["ratio"] = measured / reference;
}

void BM_ScanAgainstFind(benchmark::State& state, const std::filesystem::path& tree) {
  test::ScriptedWindow window;
  double find_total = 0, scan_total = 0;
  for (auto _ : state) {
    const double find_seconds = TimeFind(tree);
    if (find_seconds < 0) {
      state.SkipWithError("find did not run");
      return;
    }
    EngineState engine;
    engine.JobList = NewJob(tree);
    const double scan_seconds = TimeScan(engine, window);
    // A miscount ends the benchmark, so a scan that skips files cannot pass for a fast one.
    if (engine.Counters.FilesTotal != kGroups * kFoldersPerGroup * kFilesPerFolder) {
      state.SkipWithError("the scan did not find every file");
      return;
    }
    // The manual time is the scan's alone; find's time appears only among the counters.
    state.SetIterationTime(scan_seconds);
    find_total += find_seconds;
    scan_total += scan_seconds;
  }
  ReportRatio(state, "find_ms", find_total, "scan_ms", scan_total);
}

// Builds the full list once, untimed, and uses it as the rescan's input. Each iteration then times
// a fresh first scan beside the rescan.
void BM_RescanReversedList(benchmark::State& state, const std::filesystem::path& tree) {
  test::ScriptedWindow window;
  EngineState scanned;
  scanned.JobList = NewJob(tree);
  TimeScan(scanned, window);
  const std::size_t scanned_size = scanned.JobList.size();
  LineList reversed = scanned.JobList;
  // Reversing from the third line keeps the source and destination lines in front. Every file and
  // folder line after them comes in the opposite order.
  std::reverse(reversed.begin() + 2, reversed.end());

  double first_total = 0, rescan_total = 0;
  for (auto _ : state) {
    EngineState first;
    first.JobList = NewJob(tree);
    const double first_seconds = TimeScan(first, window);
    EngineState again;
    again.JobList = reversed;
    const double rescan_seconds = TimeScan(again, window);
    // Nothing may be new: every file and folder is listed already.
    if (again.JobList.size() != scanned_size) {
      state.SkipWithError("the rescan listed a file twice");
      return;
    }
    state.SetIterationTime(rescan_seconds);
    first_total += first_seconds;
    rescan_total += rescan_seconds;
  }
  ReportRatio(state, "first_scan_ms", first_total, "rescan_ms", rescan_total);
}

}  // namespace
}  // namespace copier

int main(int argc, char** argv) {
  const std::filesystem::path tree = copier::BuildTree();
  if (tree.empty()) {
    std::fprintf(stderr, "cannot build the tree in /tmp\n");
    return 1;
  }
  // One untimed find loads the tree's entries into the cache before any timed run.
  copier::TimeFind(tree);  // warms the cache
  // Manual time with a fixed five iterations, so each benchmark does the same work on each run.
  benchmark::RegisterBenchmark("ScanAgainstFind", copier::BM_ScanAgainstFind, tree)
      ->UseManualTime()
      ->Iterations(5)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("RescanReversedList", copier::BM_RescanReversedList, tree)
      ->UseManualTime()
      ->Iterations(5)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  // Removal errors are swallowed through the error_code, so cleanup never changes the exit status.
  std::filesystem::remove_all(tree, ignored);
  return 0;
}
