// copier-cli: one operation from the command line or a job file, on the same engine and the same tick as
// the window, with the terminal answering where a window would ask.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/terminal_window.h"
#include "common/strings.h"
#include "engine/driver.h"
#include "engine/log_event.h"
#include "engine/start.h"
#include "engine/transfer.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/name_escape.h"
#include "platform/stop_requests.h"
#include "platform/system.h"
#include "platform/terminal.h"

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

// Ctrl-C, a termination request and the loss of the terminal: the first cancels the operation, the second
// closes the program, the third ends it at once, even in the middle of a long tick.
constexpr int kRequestsThatEndAtOnce = 3;

int BadUsage(const std::string& error) {
  std::fprintf(stderr, "copier-cli: %s\n\n%s", error.c_str(), UsageText().c_str());
  return kBadUsage;
}

// The folder differs between a program run from the build tree and an installed one, so the help says
// where this run keeps its files.
std::string ProgramFolderText(std::string_view program_folder) {
  const std::string folder = program_folder.empty()
                                 ? "не задана (нет $HOME и $XDG_DATA_HOME; укажите --program-folder)"
                                 : ShownText(program_folder);
  return "\nПапка программы (настройки, результаты, журнал ошибок): " + folder + "\n";
}

// Only the dated results file must go to the program's folder; a run that writes none (a dry run, a
// job file's run, one with --results) goes on without it, and a fault of the program goes unlogged.
bool WritesDatedResults(const CommandLine& line) {
  return !line.dry_run && line.options.SaveResults && line.job_file.empty() && line.results_file.empty();
}

bool Start(EngineState& state, TerminalWindow& window, const CommandLine& line) {
  // Compared as files, not as texts: "./job.txt" and a link to it are the job file as well.
  if (!line.job_file.empty() && !line.results_file.empty() && IsSameFile(line.job_file, line.results_file)) {
    window.ShowRefusal("Результаты нельзя записать поверх файла задания: "_cp + line.results_file);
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

// Ticks every 10 ms, as the window's timer does: a tick that takes longer is followed at once, and so is
// one that passed the operation on to its next stage, which the window's timer would start at its next
// beat only because the window draws between beats. A run of a few large files that a move renames takes
// a millisecond, and waiting out the beat would make it ten.
ExitStatus Run(EngineState& state, TerminalWindow& window) {
  int handled = 0;
  double next_tick = MonotonicMilliseconds();
  while (true) {
    const int seen = StopRequests();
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
    const OperationStage stage = state.Driver.Stage;
    Tick(state, window);
    std::fflush(stdout);
    window.RefreshProgress();
    if (state.Driver.RunState == RunStateValue::Stop || window.CloseAsked()) break;
    next_tick += kTickMilliseconds;
    const double now = MonotonicMilliseconds();
    if (next_tick > now && state.Driver.Stage == stage) {
      SleepMilliseconds(static_cast<int>(next_tick - now));
    } else {
      next_tick = now;
    }
  }
  window.PrintStatusLines();
  window.PrintFailureList();
  // A dry run ends its operation the way a cancelled review does, having done all it was asked.
  if (state.Driver.StoppedByCancel && !window.DryRunShown()) return kCancelled;
  // A copy whose unreadable parts hold zeros is damaged, however willingly: a script must not take it for
  // a sound one.
  if (!CategoriesWithErrors(state.ErrorList).empty() || state.Driver.ResultsNotSaved ||
      !state.BridgedFiles.empty())
    return kFinishedWithErrors;
  return kFinished;
}

int Main(int argc, char** argv) {
  ProgramFolderChoice program = TakeProgramFolderOption(argc, argv);
  if (!program.error.empty()) return BadUsage(std::string(program.error));
  const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.line) return BadUsage(parsed.error);
  const CommandLine& line = *parsed.line;
  if (line.help) {
    std::fputs((UsageText() + ProgramFolderText(program.folder)).c_str(), stdout);
    return kFinished;
  }
  if (line.version) {
    std::fputs(VersionText().c_str(), stdout);
    return kFinished;
  }
  // A dry run creates nothing, the program's folder included.
  if (!line.dry_run) {
    const std::string_view error = MakeProgramFolder(program);
    if (!error.empty() && WritesDatedResults(line)) return BadUsage(std::string(error));
  }
  EngineState state(program.folder);
  TerminalWindow window(state, line, StandardErrorIsTerminal());
  CatchStopRequests(kRequestsThatEndAtOnce);
  if (!Start(state, window, line)) return kRefused;
  return Run(state, window);
}

}  // namespace

}  // namespace copier::cli

int main(int argc, char** argv) {
  return copier::cli::Main(argc, argv);
}
