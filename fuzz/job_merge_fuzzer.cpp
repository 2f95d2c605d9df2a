// A job list merged into the lines of a job file, both as hostile as a hand-edited file can make them.
// Input: the job list, a zero byte, then the file's lines. A job-list line that starts with S, D, P or F
// becomes a source, destination, folder or file line in the written form with the rest as its path; any
// other line is taken as it stands.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "job/job_list.h"
#include "job/merge_reference.h"

namespace copier::fuzz {
namespace {

struct JobListInput {
  LineList lines;
  // Every line was built in the written form from a path that a scan could have given (see below), and
  // the list opens with a source line and a destination line.
  bool written_form = true;
};

// A path as the scanner writes it never holds a double quote, which would end its value early, nor the
// text of a line kind, which the merge's searches of the file find wherever it stands or, for the tag
// words that end blocks even without "<", which would cut the block it stands in. A header path must not be empty: an empty one locates no block,
// so what follows it is appended at every merge.
bool IsScannedPath(std::string_view path, bool header) {
  if (header && path.empty()) return false;
  for (const std::string_view text : {std::string_view("\""), kSourceTag, kDestinationTag, kFolderLineMark,
                                      kFileLineMark}) {
    if (path.find(text) != std::string_view::npos) return false;
  }
  return true;
}

JobListInput ReadJobList(std::string_view text) {
  JobListInput input;
  for (const std::string& line : Lines(text)) {
    const char kind = line.empty() ? '\0' : line.front();
    const std::string_view path = std::string_view(line).substr(line.empty() ? 0 : 1);
    const bool header = kind == 'S' || kind == 'D';
    if (kind == 'S') {
      input.lines.push_back(SourceLine(path));
    } else if (kind == 'D') {
      input.lines.push_back(DestinationLine(path));
    } else if (kind == 'P') {
      input.lines.push_back(FolderLine(path));
    } else if (kind == 'F') {
      input.lines.push_back(FileLine(path, SizeText(static_cast<std::int64_t>(path.size())), ""));
    } else {
      input.lines.push_back(line);
      input.written_form = false;
      continue;
    }
    if (!IsScannedPath(path, header)) input.written_form = false;
    const std::size_t index = input.lines.size() - 1;
    if ((index == 0 && kind != 'S') || (index == 1 && kind != 'D')) input.written_form = false;
  }
  if (input.lines.size() < 2) input.written_form = false;
  return input;
}

}  // namespace
}  // namespace copier::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace copier;
  using namespace copier::fuzz;
  const std::string_view text = AsText(data, size);
  const std::size_t split = std::min(text.find('\0'), text.size());
  const JobListInput job_list = ReadJobList(text.substr(0, split));
  const LineList file = Lines(text.substr(std::min(split + 1, text.size())));

  LineList merged = file;
  MergeIntoJobFile(job_list.lines, merged);
  LineList expected = file;
  test::MergeIntoJobFileReference(job_list.lines, expected);
  Check(merged == expected, "the merge gives the lines of the plain merge");

  if (job_list.written_form) {
    LineList again = merged;
    MergeIntoJobFile(job_list.lines, again);
    Check(again == merged, "merging the same job list a second time changes nothing");
  }
  return 0;
}
