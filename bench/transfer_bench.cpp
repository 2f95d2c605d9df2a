// The transfer step against cp on the same files in the same run: 4 files of 256 MiB, and 20,000 files of
// 4 KiB in 200 folders. Each side runs several times, alternating, into a fresh target; the medians and
// their ratio are printed. The data goes below BENCH_DIR (default: the system's temporary folder).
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
constexpr int kRuns = 5;

struct Tree {
  fs::path root;
  std::vector<std::string> files;  // relative to the root, "\"-separated
  std::vector<std::int64_t> sizes;
};

void WriteRandom(const fs::path& path, std::size_t size, std::mt19937_64& random) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    const std::uint64_t value = random();
    std::copy_n(reinterpret_cast<const char*>(&value), 8, bytes.data() + i);
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
}

Tree MakeTree(const fs::path& root, int folders, int files_per_folder, std::size_t size) {
  std::mt19937_64 random(7);
  Tree tree{root, {}, {}};
  for (int folder = 0; folder < folders; ++folder) {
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

// Every file of the tree through the transfer step, slice after slice, as the driver's ticks do.
double TimeTransfer(const Tree& tree, const fs::path& target) {
  EngineState state;
  test::ScriptedWindow window;
  state.Driver.RunState = RunStateValue::Process;
  state.Driver.Stage = kStageTransfer;
  state.Driver.TransferBuffer.resize(65536);
  state.Driver.CurrentSourceFolder = Cp1251FromUtf8(tree.root.string());
  state.Driver.CurrentDestinationFolder = Cp1251FromUtf8(target.string());
  for (std::size_t i = 0; i < tree.files.size(); ++i) {
    state.JobList.push_back(FileLine(tree.files[i], SizeText(tree.sizes[i]), ""));
    state.LineSizes.push_back(tree.sizes[i]);
  }
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < tree.files.size(); ++i) {
    state.Driver.CurrentLineIndex = static_cast<LineIndex>(i);
    TickContext context;
    context.TickStart = state.Clock();
    TransferResult result = TransferStep(state, window, context, TransferMode::Start);
    while (result == TransferResult::SliceUsedUp) {
      context.TickStart = state.Clock();
      result = TransferStep(state, window, context, TransferMode::Continue);
    }
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (state.Counters.FilesDone != static_cast<std::int32_t>(tree.files.size())) {
    std::fprintf(stderr, "the transfer failed %d files\n",
                 static_cast<int>(tree.files.size()) - state.Counters.FilesDone);
    std::exit(1);
  }
  return elapsed.count();
}

double TimeCp(const Tree& tree, const fs::path& target) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execlp("cp", "cp", "-r", tree.root.c_str(), target.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
  return elapsed.count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Compare(const char* name, const Tree& tree, const fs::path& target) {
  std::vector<double> ours, theirs;
  for (int run = 0; run < kRuns; ++run) {
    fs::remove_all(target);
    sync();
    ours.push_back(TimeTransfer(tree, target));
    fs::remove_all(target);
    sync();
    theirs.push_back(TimeCp(tree, target));
  }
  fs::remove_all(target);
  const double a = Median(ours), b = Median(theirs);
  std::printf("%-32s TransferStep %7.3f s   cp %7.3f s   ratio %.2f\n", name, a, b, a / b);
}

}  // namespace
}  // namespace copier

int main() {
  namespace fs = std::filesystem;
  const char* base = std::getenv("BENCH_DIR");
  const fs::path root = fs::path(base ? base : fs::temp_directory_path().string()) / "copier-transfer-bench";
  fs::remove_all(root);
  const copier::Tree large = copier::MakeTree(root / "large", 1, 4, std::size_t{256} << 20);
  copier::Compare("4 x 256 MiB", large, root / "large-out");
  const copier::Tree small = copier::MakeTree(root / "small", 200, 100, 4096);
  copier::Compare("20,000 x 4 KiB in 200 folders", small, root / "small-out");
  fs::remove_all(root);
}
