// A job file with hand-edited lines far longer than any the program writes (the one that prompted this held
// a line of 108 KB), full of the texts that open and close values, and a job list that searches it with
// paths cut out of those lines. Shared by the merge tests and the merge benchmark.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/text_file.h"

namespace copier::test {

// A job list and the lines of the job file it is merged into.
struct MergeInput {
  LineList job_list;
  LineList target;
};

// The file holds a block with a long line of folder and file values and one whose boundary is a long line
// of header values, each of about `line_bytes`. The job list holds the file's own lines, then searches in
// a number in step with `line_bytes`: plain paths and paths holding quotes, openings and closings, each
// once as cut and once with a byte added so that it is not held, written in apostrophes when they hold a
// double quote.
MergeInput LongHandEditedLines(std::size_t line_bytes, std::uint32_t seed);

}  // namespace copier::test
