// The transfer step against cp on the same files in the same run: 4 files of 256 MiB, and 20,000 files of
// 4 KiB in 200 folders. Each side runs several times, alternating, into a fresh target; the medians and
// their ratios are printed, for the wall time and, as the machine may be shared, for the processor time; and
// the cost of verifying every copy, as the transfer step verified against the plain one. The data goes
// below BENCH_DIR (default: the system's temporary folder).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/transfer.h"
#include "job/job_list.h"
#include "platform/cp1251.h"
#include "platform/system.h"
#include "support/scripted_window.h"

namespace copier {
namespace {

namespace fs = std::filesystem;
// An odd count, so that Median picks the true middle run: with 5 values it takes index 2 of the
// sorted list.
constexpr int kRuns = 5;

// Both fields are in seconds: wall from the steady clock, processor from the resource usage.
struct Timing {
  double wall = 0;
  double processor = 0;  // user and system
};

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double ProcessorSeconds(const rusage& usage) {
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// RUSAGE_SELF counts the whole process, so callers take the difference of two readings around the
// part they time.
double OwnProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return ProcessorSeconds(usage);
}

// The files and sizes are parallel: entry i of each describes the same file.
struct Tree {
  fs::path root;
  std::vector<std::string> files;  // relative to the root, "\"-separated
  std::vector<std::int64_t> sizes;
};

// The bytes are filled eight at a time, so a tail of size % 8 bytes stays zero. For size 12, only
// bytes 0 to 7 get random data. The sizes used here are multiples of 8.
void WriteRandom(const fs::path& path, std::size_t size, std::mt19937_64& random) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    const std::uint64_t value = random();
    std::copy_n(reinterpret_cast<const char*>(&value), 8, bytes.data() + i);
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
}

Tree MakeTree(const fs::path& root, int folders, int files_per_folder, std::size_t size) {
  // A fixed seed gives the same content on every run.
  std::mt19937_64 random(7);
  Tree tree{root, {}, {}};
  for (int folder = 0; folder < folders; ++folder) {
    // With one folder the name is empty and the files sit in the root ("\f0.bin"). Otherwise they
    // go in folders such as "\folder3\f0.bin". substr drops the leading backslash for the
    // operating system's path.
    const std::string name = folders == 1 ? "" : "\\folder" + std::to_string(folder);
    fs::create_directories(root / name.substr(name.empty() ? 0 : 1));
    for (int file = 0; file < files_per_folder; ++file) {
      const std::string relative = name + "\\f" + std::to_string(file) + ".bin";
      std::string os_relative = relative.substr(1);
      std::replace(os_relative.begin(), os_relative.end(), '\\', '/');
      WriteRandom(root / os_relative, size, random);
      tree.files.push_back(relative);
      tree.sizes.push_back(static_cast<std::int64_t>(size));
    }
  }
  return tree;
}

// Every file of the tree through the transfer step, slice after slice, as the driver's ticks do; verified,
// every copy is read back from the disk and compared with its source.
Timing TimeTransfer(const Tree& tree, const fs::path& target, bool verify) {
  // The state is set up as if the driver were in its transfer stage. The job list and the line
  // sizes are filled in the same order, one entry per file.
  EngineState state;
  test::ScriptedWindow window;
  window.options.VerifyCopies = verify;
  state.Driver.RunState = RunStateValue::Process;
  state.Driver.Stage = OperationStage::Transfer;
  state.Driver.TransferBuffer.resize(65536);
  state.Driver.CurrentSourceFolder = Cp1251FromUtf8(tree.root.string());
  state.Driver.CurrentDestinationFolder = Cp1251FromUtf8(target.string());
  for (std::size_t i = 0; i < tree.files.size(); ++i) {
    state.JobList.push_back(FileLine(tree.files[i], SizeText(tree.sizes[i]), ""));
    state.LineSizes.push_back(tree.sizes[i]);
  }
  // The clocks start after the setup, so building the job list is not counted.
  const double processor_start = OwnProcessorSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < tree.files.size(); ++i) {
    state.Driver.CurrentLineIndex = static_cast<LineIndex>(i);
    // Each file starts with Start and then continues slice after slice while the step reports
    // SliceUsedUp. TickStart is reset before every slice, as a new tick would do.
    TickContext context;
    context.TickStart = state.Clock();
    TransferResult result = TransferStep(state, window, context, TransferMode::Start);
    while (result == TransferResult::SliceUsedUp) {
      context.TickStart = state.Clock();
      result = TransferStep(state, window, context, TransferMode::Continue);
    }
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const double processor = OwnProcessorSeconds() - processor_start;
  // A run with any unfinished file ends the program before any timing is printed.
  if (state.Counters.FilesDone != static_cast<std::int32_t>(tree.files.size())) {
    std::fprintf(stderr, "the transfer failed %d files\n",
                 static_cast<int>(tree.files.size()) - state.Counters.FilesDone);
    std::exit(1);
  }
  return {elapsed.count(), processor};
}

Timing TimeCp(const Tree& tree, const fs::path& target) {
  const auto start = std::chrono::steady_clock::now();
  // The wall time includes the fork. _exit(127) ends a child whose exec failed without running the
  // parent's exit handlers.
  const pid_t child = fork();
  if (child == 0) {
    execlp("cp", "cp", "-a", tree.root.c_str(), target.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 returns the child's own resource usage, so the processor time is that of cp alone.
  wait4(child, &status, 0, &usage);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
  return {elapsed.count(), ProcessorSeconds(usage)};
}

// The vector is taken by value, so the caller's order is kept. For an even count this gives the
// upper of the two middle values.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Compare(const char* name, const Tree& tree, const fs::path& target) {
  std::vector<double> our_wall, their_wall, verified_wall, our_processor, their_processor, verified_processor;
  for (int run = 0; run < kRuns; ++run) {
    // Each side gets a fresh target. Without its own target, cp -a would copy into the old target
    // as a subfolder. sync flushes the previous copy's writes so they are not charged to the next
    // side.
    fs::remove_all(target);
    sync();
    const Timing ours = TimeTransfer(tree, target, false);
    fs::remove_all(target);
    sync();
    const Timing theirs = TimeCp(tree, target);
    fs::remove_all(target);
    sync();
    const Timing verified = TimeTransfer(tree, target, true);
    our_wall.push_back(ours.wall);
    their_wall.push_back(theirs.wall);
    verified_wall.push_back(verified.wall);
    our_processor.push_back(ours.processor);
    their_processor.push_back(theirs.processor);
    verified_processor.push_back(verified.processor);
  }
  fs::remove_all(target);
  // A wall or processor ratio above 1 means the transfer step took longer than cp, or verifying
  // took longer than the plain transfer.
  const double a = Median(our_wall), b = Median(their_wall), v = Median(verified_wall);
  const double c = Median(our_processor), d = Median(their_processor), w = Median(verified_processor);
  std::printf(
      "%-30s wall: TransferStep %6.3f s  cp %6.3f s  ratio %.2f   processor: %6.3f s  %6.3f s  ratio %.2f\n",
      name, a, b, a / b, c, d, c / d);
  std::printf("%-30s wall: verified %6.3f s  against plain: ratio %.2f   processor: %6.3f s  ratio %.2f\n",
              "", v, v / a, w, w / c);
}

}  // namespace
}  // namespace copier

int main() {
  namespace fs = std::filesystem;
  const char* base = std::getenv("BENCH_DIR");
  const fs::path root = fs::path(base ? base : fs::temp_directory_path().string()) / "copier-transfer-bench";
  // Leftovers of an interrupted earlier run are removed first.
  fs::remove_all(root);
  // 256 << 20 is 268,435,456 bytes per file; with one folder the four files sit in the tree's
  // root.
  const copier::Tree large = copier::MakeTree(root / "large", 1, 4, std::size_t{256} << 20);
  copier::Compare("4 x 256 MiB", large, root / "large-out");
  // 200 folders of 100 files make the 20,000 small files.
  const copier::Tree small = copier::MakeTree(root / "small", 200, 100, 4096);
  copier::Compare("20,000 x 4 KiB in 200 folders", small, root / "small-out");
  fs::remove_all(root);
}
