// Runs a program of the project as a user would, with its output captured: to completion, or started
// and signalled while it works.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace copier::test {

struct ProgramResult {
  int status = -1;            // the exit status, or -1 when a signal ended the program
  int signal = 0;             // the signal that ended it
  std::string out;            // standard output
  std::string err;            // standard error
  long max_resident_kib = 0;  // the most memory the program held at once
};

class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& folder);
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();

  void Signal(int signal) const;
  ProgramResult Wait();
  // The result once the program has ended, or nothing when it still runs after `limit`: a program that
  // must not hang is not waited for forever.
  std::optional<ProgramResult> WaitAtMost(std::chrono::milliseconds limit);

 private:
  ProgramResult Ended(int status, const rusage& usage);

  pid_t pid_ = -1;
  std::filesystem::path out_, err_;
};

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder);

}  // namespace copier::test
