// The command line of copier-cli: the options of an operation and the answers the terminal gives where
// the windows would ask. Arguments are UTF-8; what reaches the engine is Windows-1251.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/operation_options.h"

namespace copier::cli {

// The options of a run that names none: the window's first start, but with no upper bound on a file's
// size, as cp has none. A script that copies a tree must not lose its large files without a word.
OperationOptions TerminalDefaultOptions();

struct CommandLine {
  OperationOptions options = TerminalDefaultOptions();
  std::string job_file;      // run the lines of this job file instead of scanning --source
  std::string results_file;  // write the results here instead of the dated file
  // Answers to a job file's questions: wording and value.
  std::vector<std::pair<std::string, std::string>> answers;
  bool rescan = true;             // scan the job file's source folders again
  std::optional<bool> main_list;  // unset: the main list runs unless priority files exist
  std::optional<std::int64_t>
      bridge;                  // bridge read errors this many bytes at a time; unset: give up the file
  bool delete_partial = true;  // after a cancel, delete the partly written file
  bool dry_run = false;        // scan, classify and show the lists; nothing is created, written or deleted
  bool quiet = false;
  bool help = false;
  bool version = false;
};

struct ParsedCommandLine {
  std::optional<CommandLine> line;
  std::string error;  // UTF-8, when `line` is empty
};

// Parses the arguments after the program name; "--program-folder" must already be taken out.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// UTF-8 texts for the terminal.
std::string UsageText();
std::string VersionText();

}  // namespace copier::cli
