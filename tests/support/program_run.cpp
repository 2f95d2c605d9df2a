/*
 * Starts a program with fork and execv, sending its standard output and error into two temporary
 * files that are read back once it is reaped. Wait blocks and WaitAtMost polls; both pass to
 * Ended, which sets pid_ to -1 so the destructor neither kills nor waits for that process.
 * Otherwise the destructor kills and reaps a program still running, and it always removes both
 * files. RunProgram is the blocking case built on these.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace copier::test {

namespace {

// mkstemp creates the file so the name is taken. Only the name is kept, and the child opens the
// file again.
std::filesystem::path NewOutputFile() {
  std::string pattern = (std::filesystem::temp_directory_path() / "copier-output-XXXXXX").string();
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) throw std::runtime_error("cannot make an output file");
  close(descriptor);
  return pattern;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                               const std::filesystem::path& folder)
    : out_(NewOutputFile()), err_(NewOutputFile()) {
  // argv is built before fork, so the child allocates nothing. Its pointers borrow from program
  // and arguments, which outlive execv.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot start a program");
  if (pid_ == 0) {
    const int out = open(out_.c_str(), O_WRONLY | O_TRUNC);
    const int err = open(err_.c_str(), O_WRONLY | O_TRUNC);
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
        chdir(folder.c_str()) != 0) {
      // 126 means the child could not redirect its output or enter the folder, and 127 means execv
      // failed; the parent sees either one as ProgramResult.status.
      _exit(126);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove(out_, ignored);
  std::filesystem::remove(err_, ignored);
}

void RunningProgram::Signal(int signal) const {
  kill(pid_, signal);
}

ProgramResult RunningProgram::Wait() {
  int status = 0;
  rusage usage{};
  // wait4 reaps the child and fills usage, whose ru_maxrss becomes max_resident_kib.
  wait4(pid_, &status, 0, &usage);
  return Ended(status, usage);
}

std::optional<ProgramResult> RunningProgram::WaitAtMost(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    int status = 0;
    rusage usage{};
    // With WNOHANG, wait4 returns at once; only a return equal to pid_ means the program has
    // ended.
    if (wait4(pid_, &status, WNOHANG, &usage) == pid_) return Ended(status, usage);
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

ProgramResult RunningProgram::Ended(int status, const rusage& usage) {
  pid_ = -1;
  ProgramResult result;
  result.max_resident_kib = usage.ru_maxrss;
  // A program ended by a signal gets status -1 and that signal. One that exited gets its code and
  // signal 0.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.out = ReadAll(out_);
  result.err = ReadAll(err_);
  return result;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder) {
  return RunningProgram(program, arguments, folder).Wait();
}

}  // namespace copier::test
