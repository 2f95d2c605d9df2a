// What a dry run shows: the review window's three lists, each with its files' count and size, and the
// totals of what a real run would handle.
#pragma once

#include <string>

#include "common/text_file.h"
#include "engine/review.h"

namespace copier::cli {

// UTF-8 lines for the terminal.
std::string DryRunText(const LineList& job_list, const ReviewLists& lists, bool execute_main_list);

// "N файлов, size": the files of a list and their size (UTF-8).
std::string FilesAndSize(const ListTotal& total);

}  // namespace copier::cli
