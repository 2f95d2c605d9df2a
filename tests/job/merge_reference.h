// The merge of a job list into a job file's lines, written as plainly as it is described: every lookup is a
// search of the whole target and every addition an insert into the middle of a vector. Slow, and kept only
// as the yardstick that the real merge must match line for line.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "job/job_list.h"
#include "job/tag_line.h"

namespace copier::test {

inline void MergeIntoJobFileReference(const LineList& job_list, LineList& target) {
  std::string source;
  std::string destination;
  auto insert_at = static_cast<LineIndex>(target.size());
  LineIndex block_start = 0;
  LineIndex block_end = 0;

  const auto block_holds = [&](std::string_view text) {
    for (LineIndex i = block_start + 1; i < block_end; ++i) {
      if (target[static_cast<std::size_t>(i)].find(text) != std::string::npos) return true;
    }
    return false;
  };
  // True when the pair was found, at least in part.
  const auto locate_pair = [&] {
    if (source.empty() || destination.empty()) return false;
    const LineIndex a = FindLineForward(SourceLine(source), target, 0);
    const LineIndex b = FindLineForward(DestinationLine(destination), target, 0);
    block_start = std::max(a, b);
    block_end = std::min(FindLineForward(kSourceTag, target, block_start + 1),
                         FindLineForward(kDestinationTag, target, block_start + 1));
    insert_at = block_end;
    return block_start < static_cast<LineIndex>(target.size());
  };

  for (const std::string& line : job_list) {
    bool add = true;
    if (IsSourceLine(line)) {
      source = GetAttribute(line, kSourceTag, kPathAttribute);
      if (locate_pair()) add = false;
    }
    if (IsDestinationLine(line)) {
      destination = GetAttribute(line, kDestinationTag, kPathAttribute);
      if (locate_pair()) add = false;
    }
    if (IsFolderLine(line) && block_holds(FolderLine(GetAttribute(line, kFolderTag, kPathAttribute)))) {
      add = false;
    }
    if (IsFileLine(line) && block_holds(std::string(kPathAttribute) + "=\"" +
                                        GetAttribute(line, kFileTag, kPathAttribute) + "\" ")) {
      add = false;
    }
    if (add) {
      target.insert(target.begin() + insert_at, line);
      ++insert_at;
    }
  }
  while (!target.empty() && (IsSourceLine(target.back()) || IsDestinationLine(target.back()))) {
    target.pop_back();
  }
}

}  // namespace copier::test
