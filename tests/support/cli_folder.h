// A temporary folder in which copier-cli runs as its users run it: files written and read by their UTF-8
// names, job files written in Windows-1251, and the program started there with its program folder there.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_run.h"
#include "support/temp_folder.h"

namespace copier::test {

class CliFolder {
 public:
  // The program's folder ("program") exists, as the folder of an installed program does.
  explicit CliFolder(std::string program);

  ProgramResult RunCli(const std::vector<std::string>& arguments) const;
  std::unique_ptr<RunningProgram> StartCli(const std::vector<std::string>& arguments) const;

  void Write(const std::string& relative, std::string_view bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  // Waits, for at most 20 seconds, until the target folder exists: it is made as its first file starts,
  // which shows under its name only when complete.
  void WaitUntilUnderWay(const std::string& target_folder) const;
  // A job file on disk is Windows-1251, with CR LF after every line.
  void WriteJob(const std::string& relative, const std::vector<std::string>& utf8_lines) const;
  std::string JobText(const std::string& relative) const;

  std::filesystem::path Path(const std::string& relative) const { return root / relative; }

  TempFolder temp;
  const std::filesystem::path root = temp.OsChild("");

 private:
  std::vector<std::string> WithProgramFolder(const std::vector<std::string>& arguments) const;
  std::string program_;
};

// Random bytes, the same for the same seed.
std::string RandomBytes(std::size_t size, unsigned seed);

}  // namespace copier::test
