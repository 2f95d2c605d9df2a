// The single move of the review lists written as plainly as it is described: whole-list searches and
// inserts into the middle. Slow, and kept only as the yardstick that the engine's moves must match item
// for item.
#pragma once

#include <algorithm>
#include <string>

#include "common/text_file.h"
#include "job/job_list.h"
#include "platform/cp1251.h"

namespace copier::test {

inline void ReferenceSingleMove(LineList& s, LineList& t, LineIndex i, bool drop_verdict) {
  const std::string source_header = "Исходная папка: "_cp;
  const std::string destination_header = "Конечная папка: "_cp;
  if (i < 0 || i >= std::ssize(s)) return;
  std::string item = s[static_cast<std::size_t>(i)];
  if (item.find(source_header) != std::string::npos || item.find(destination_header) != std::string::npos) {
    return;
  }
  if (drop_verdict) {
    for (const std::string& opening : {" (файл запрещен"_cp, " (размер файла вне диапазона"_cp}) {
      const std::size_t at = item.find(opening);
      if (at != std::string::npos) item = item.substr(0, at);
    }
  }
  const auto backward = [](const std::string& text, const LineList& lines, LineIndex start) {
    for (LineIndex k = start; k >= 0; --k) {
      if (lines[static_cast<std::size_t>(k)].find(text) != std::string::npos) return k;
    }
    return start;
  };
  const LineIndex sh = backward(source_header, s, i);
  const LineIndex dh = backward(destination_header, s, i);
  const LineIndex last = std::ssize(t) - 1;
  const LineIndex a = backward(s[static_cast<std::size_t>(sh)], t, last);
  const LineIndex b = backward(s[static_cast<std::size_t>(dh)], t, last);
  t.insert(t.begin() + (std::max(a, b) + 1), item);
  s.erase(s.begin() + i);
}

// Single moves of every item from the bottom up.
inline void ReferenceBulkMove(LineList& s, LineList& t, bool drop_verdict) {
  for (LineIndex i = std::ssize(s) - 1; i >= 0; --i)
    ReferenceSingleMove(s, t, i, drop_verdict);
}

}  // namespace copier::test
