/*
 * Runs the program under test inside a temporary root folder, always passing `--program-folder`
 * with the root's "program" subfolder ahead of the caller's arguments, and reads and writes files
 * there by paths relative to the root. Job files pass through Windows-1251 on the way to and from
 * disk, so tests handle their lines as UTF-8.
 */
#include "support/cli_folder.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <thread>

#include "platform/cp1251.h"

namespace copier::test {

namespace fs = std::filesystem;

CliFolder::CliFolder(std::string program) : program_(std::move(program)) {
  fs::create_directories(root / "program");
}

std::vector<std::string> CliFolder::WithProgramFolder(const std::vector<std::string>& arguments) const {
  // The option pair comes first and the caller's arguments follow in order, so {"copy"} becomes
  // {"--program-folder", "<root>/program", "copy"}.
  std::vector<std::string> all = {"--program-folder", (root / "program").string()};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

ProgramResult CliFolder::RunCli(const std::vector<std::string>& arguments) const {
  return RunProgram(program_, WithProgramFolder(arguments), root);
}

std::unique_ptr<RunningProgram> CliFolder::StartCli(const std::vector<std::string>& arguments) const {
  return std::make_unique<RunningProgram>(program_, WithProgramFolder(arguments), root);
}

void CliFolder::Write(const std::string& relative, std::string_view bytes) const {
  // Parent folders are made first, so a nested path such as "a/b/c.txt" can be written in one
  // call; binary mode keeps the CR LF endings that WriteJob adds.
  fs::create_directories((root / relative).parent_path());
  std::ofstream(root / relative, std::ios::binary) << bytes;
}

std::string CliFolder::Read(const std::string& relative) const {
  std::ifstream in(root / relative, std::ios::binary);
  // Reads the whole file; a missing file leaves the stream failed and yields an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool CliFolder::Exists(const std::string& relative) const {
  // `symlink_status` does not follow links, so a dangling symlink counts as existing.
  return fs::exists(fs::symlink_status(root / relative));
}

void CliFolder::WaitUntilUnderWay(const std::string& target_folder) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::is_directory(Path(target_folder))) {
    // At the deadline it returns without an error, so the test's own later checks report the
    // failure instead of this loop hanging.
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void CliFolder::WriteJob(const std::string& relative, const std::vector<std::string>& utf8_lines) const {
  std::string text;
  for (const std::string& line : utf8_lines)
    text += Cp1251FromUtf8(line) + "\r\n";
  Write(relative, text);
}

std::string CliFolder::JobText(const std::string& relative) const {
  return Utf8FromCp1251(Read(relative));
}

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  // Each 32-bit draw is cut to its low 8 bits, and mt19937's sequence is fixed by the standard, so
  // a seed gives the same bytes everywhere.
  for (char& byte : bytes)
    byte = static_cast<char>(random());
  return bytes;
}

}  // namespace copier::test
