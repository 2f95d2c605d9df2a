// copier-cli: one operation from the command line or a job file, on the same engine and the same tick as
// the window, with the terminal answering where a window would ask.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/terminal_window.h"
#include "common/fault_log.h"
#include "common/paths.h"
#include "common/strings.h"
#include "engine/driver.h"
#include "engine/log_event.h"
#include "engine/start.h"
#include "engine/transfer.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/name_escape.h"
#include "platform/system.h"

namespace copier::cli {

namespace {

enum ExitStatus {
  kFinished = 0,
  kFinishedWithErrors = 1,
  kCancelled = 2,
  kRefused = 3,
  kBadUsage = 64,
};

constexpr double kTickMilliseconds = 10;

// Ctrl-C, a termination request and the loss of the terminal (SIGHUP): the first cancels the operation,
// the second closes the program. The handler only counts; the loop acts between ticks, as the window's
// buttons do.
std::atomic<int> interrupts{0};

// Ends the program with the signal's own status. A part-written file never has its final name, so there is
// nothing to remove first.
void EndAtOnce(int signal_number) {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigaction(signal_number, &plain, nullptr);
  raise(signal_number);  // delivered as the handler returns
}

void OnInterrupt(int signal_number) {
  // A third request ends the program at once, even in the middle of a long tick.
  if (interrupts.fetch_add(1) + 1 >= 3) EndAtOnce(signal_number);
}

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
// What else would end the program on the spot by default.
constexpr int kEndingSignals[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};
// A reader that went away (`| head`) and a file size limit make the writes fail instead, with EPIPE or
// EFBIG: the log stops, or the file fails, and the operation ends as it should.
constexpr int kIgnored[] = {SIGPIPE, SIGXFSZ};

void CatchSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnInterrupt;
  for (const int signal_number : kInterrupts)
    sigaction(signal_number, &action, nullptr);
  action.sa_handler = EndAtOnce;
  for (const int signal_number : kEndingSignals)
    sigaction(signal_number, &action, nullptr);
  action.sa_handler = SIG_IGN;
  for (const int signal_number : kIgnored)
    sigaction(signal_number, &action, nullptr);
}

int BadUsage(const std::string& error) {
  std::fprintf(stderr, "copier-cli: %s\n\n%s", error.c_str(), UsageText().c_str());
  return kBadUsage;
}

// The folder differs between a program run from the build tree and an installed one, so the help says
// where this run keeps its files.
std::string ProgramFolderText() {
  return "\nПапка программы (настройки, результаты, журнал ошибок): " + ShownText(ProgramFolder()) + "\n";
}

bool Start(EngineState& state, TerminalWindow& window, const CommandLine& line) {
  // Compared as files, not as texts: "./job.txt" and a link to it are the job file as well.
  if (!line.job_file.empty() && !line.results_file.empty() && IsSameFile(line.job_file, line.results_file)) {
    window.ShowMessageText("", "Результаты нельзя записать поверх файла задания: "_cp + line.results_file);
    return false;
  }
  if (line.job_file.empty()) {
    if (!StartOperation(state, window)) return false;
  } else if (!StartFromJobFile(state, window, line.job_file)) {
    return false;
  }
  if (!line.results_file.empty()) {
    state.Driver.ResultsFilePath = line.results_file;
    state.Driver.ResultsFileChosen = true;
    if (line.options.SaveResults) window.KeepSavingResults();
  }
  return true;
}

// Ticks every 10 ms, as the window's timer does: a tick that takes longer is followed at once.
ExitStatus Run(EngineState& state, TerminalWindow& window) {
  int handled = 0;
  double next_tick = MonotonicMilliseconds();
  while (true) {
    const int seen = interrupts.load();
    if (seen > handled) {
      if (handled == 0) CancelOperation(state, window);
      if (seen >= 2) {
        if (window.DeletesPartialTarget()) {
          DeleteUnfinishedTarget(state, window);
        } else {
          KeepUnfinishedTarget(state, window);
        }
        return kCancelled;
      }
      handled = seen;
    }
    Tick(state, window);
    std::fflush(stdout);
    window.RefreshProgress();
    if (state.Driver.RunState == RunStateValue::Stop || window.CloseAsked()) break;
    next_tick += kTickMilliseconds;
    const double now = MonotonicMilliseconds();
    if (next_tick > now) {
      SleepMilliseconds(static_cast<int>(next_tick - now));
    } else {
      next_tick = now;
    }
  }
  window.PrintStatusLines();
  window.PrintFailureList();
  // A dry run ends its operation the way a cancelled review does, having done all it was asked.
  if (state.Driver.StoppedByCancel && !window.DryRunShown()) return kCancelled;
  if (!CategoriesWithErrors(state.ErrorList).empty() || state.Driver.ResultsNotSaved)
    return kFinishedWithErrors;
  return kFinished;
}

int Main(int argc, char** argv) {
  if (const std::string_view error = ApplyProgramFolderOption(argc, argv); !error.empty()) {
    return BadUsage(std::string(error));
  }
  const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.line) return BadUsage(parsed.error);
  const CommandLine& line = *parsed.line;
  if (line.help) {
    std::fputs((UsageText() + ProgramFolderText()).c_str(), stdout);
    return kFinished;
  }
  if (line.version) {
    std::fputs(VersionText().c_str(), stdout);
    return kFinished;
  }
  StartCommonUtilities();
  EngineState state;
  state.ProgramErrorLogPath = ProgramErrorLogPath();
  TerminalWindow window(state, line, isatty(STDERR_FILENO) == 1);
  CatchSignals();
  window.WatchInterrupts(interrupts);
  if (!Start(state, window, line)) return kRefused;
  return Run(state, window);
}

}  // namespace

}  // namespace copier::cli

int main(int argc, char** argv) {
  return copier::cli::Main(argc, argv);
}
