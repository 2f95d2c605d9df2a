// Every file the program reads is a text file split into lines. The input is the whole file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text_file.h"
#include "fuzz_support.h"

namespace copier::fuzz {
namespace {

constexpr std::string_view kName = "текст.txt"_cpv;

// A CR, an LF or the pair CR LF ends a line; text after the last line end is one more line.
std::size_t LinesMeant(std::string_view bytes) {
  std::size_t count = 0;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    ++count;
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    line_start = i + 1;
  }
  return count + (line_start < bytes.size() ? 1 : 0);
}

std::string WithoutLineEnds(std::string_view bytes) {
  std::string kept;
  for (const char c : bytes) {
    if (c != '\r' && c != '\n') kept += c;
  }
  return kept;
}

}  // namespace
}  // namespace copier::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace copier;
  using namespace copier::fuzz;
  static const ScratchFolder scratch;
  const std::string path = scratch.Path() + "\\" + std::string(kName);
  const std::string_view bytes = AsText(data, size);
  scratch.WriteFile(kName, bytes);

  LineList lines;
  Check(LoadTextFile(lines, path), "an existing file is read");
  std::string joined;
  for (const std::string& line : lines) {
    Check(line.find_first_of("\r\n") == std::string::npos, "no line holds a line end");
    joined += line;
  }
  Check(joined == WithoutLineEnds(bytes), "the lines hold every byte of the file but the line ends, in order");
  Check(lines.size() == LinesMeant(bytes), "each line end ends one line, and text after the last is one more");

  Check(SaveTextFile(lines, path), "the lines are written");
  std::string written;
  for (const std::string& line : lines)
    written += line + "\r\n";
  Check(scratch.ReadFile(kName) == written, "every line is written followed by CR LF");
  Check(!scratch.Exists(std::string(kName) + ".~tmp"), "the file is put in place whole");
  LineList reread;
  Check(LoadTextFile(reread, path) && reread == lines, "lines without line ends are read back as written");
  return 0;
}
