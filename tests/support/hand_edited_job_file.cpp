/*
 * Builds a merge input whose target job file holds two blocks, each with a line of about
 * `line_bytes` assembled from random pieces of the opening and closing texts. The job list repeats
 * the target, then adds searches for paths cut out of those long lines, both as cut and with "~"
 * appended. Every random choice draws from one mt19937 seeded by the caller, so the same size and
 * seed give the same input, as long as the order of the draws stays the same.
 */
#include "support/hand_edited_job_file.h"

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "job/job_list.h"
#include "platform/cp1251.h"

namespace copier::test {

namespace {

std::string LongLine(std::string_view start, const std::vector<std::string>& pieces, std::size_t bytes,
                     std::mt19937& random) {
  std::string line(start);
  // Whole pieces are appended, so the line can pass `bytes` by up to one piece less a byte;
  // `pieces` must not be empty.
  while (line.size() < bytes)
    line += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
  return line;
}

// Each path runs from just after an opening to one of the next few closings, so the line holds the text of
// every one of them and most hold openings and closings of their own.
std::vector<std::string> PathsCutFrom(std::string_view line, std::string_view opening,
                                      std::string_view closing, std::size_t count, std::mt19937& random) {
  std::vector<std::size_t> values;
  // Each value starts just after its opening, and searching again from `at + 1` also finds
  // openings that overlap.
  for (auto at = line.find(opening); at != std::string_view::npos; at = line.find(opening, at + 1))
    values.push_back(at + opening.size());
  std::vector<std::size_t> closings;
  for (auto at = line.find(closing); at != std::string_view::npos; at = line.find(closing, at + 1))
    closings.push_back(at);
  std::vector<std::string> paths;
  while (paths.size() < count) {
    // The line needs at least one opening, and closings after it, or no path can be drawn.
    const std::size_t value =
        values[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random)];
    // `first` is the first closing at or after the value; `end` moves 0 to 4 closings further, so
    // first 3 with a draw of 2 uses closing 5.
    const auto first = static_cast<std::size_t>(std::lower_bound(closings.begin(), closings.end(), value) -
                                                closings.begin());
    const std::size_t end = first + std::uniform_int_distribution<std::size_t>(0, 4)(random);
    // Draws past the last closing are dropped and drawn again, so only kept paths count towards
    // `count`.
    if (end < closings.size()) paths.emplace_back(line.substr(value, closings[end] - value));
  }
  return paths;
}

std::string HandWritten(std::string_view tag, std::string_view path, std::string_view rest = "") {
  // Apostrophes are used only when the path holds a double quote.
  const char quote = path.find('"') == std::string_view::npos ? '"' : '\'';
  // `rest` follows the closing quote directly, which is why `size_and_info` begins with a space.
  return "<" + std::string(tag) + " " + std::string(kPathAttribute) + "=" + quote + std::string(path) +
         quote + std::string(rest) + ">";
}

}  // namespace

MergeInput LongHandEditedLines(std::size_t line_bytes, std::uint32_t seed) {
  std::mt19937 random(seed);
  const std::string item_line =
      LongLine("<Файл путь=\""_cpv,
               {"путь=\""_cp, "\" ", "\">", "<Папка путь=\""_cp, "<Файл "_cp, "\\f", "\\x", "\"", " ", ">"},
               line_bytes, random);
  const std::string header_line = LongLine(
      "<Исходная_папка путь=\""_cpv,
      {"<Исходная_папка путь=\""_cp, "<Конечная_папка путь=\""_cp, "\">", "\" ", "C:\\a", "D:\\b", "\"", " "},
      line_bytes, random);

  MergeInput merge;
  merge.target = {SourceLine("C:\\a"),
                  DestinationLine("D:\\b"),
                  FolderLine(""),
                  item_line,
                  FileLine("\\1", "1 байт"_cpv, ""),
                  header_line,
                  FolderLine(""),
                  item_line,
                  FileLine("\\2", "1 байт"_cpv, "")};

  // For 65536 bytes: 128 file paths, 32 folder paths and 16 header pairs, each path giving two
  // items.
  const std::size_t searches = line_bytes / 512;
  const std::string size_and_info = " размер=\"1 байт\" инфо=\"\""_cp;
  LineList items;
  for (const std::string& path :
       PathsCutFrom(item_line, std::string(kPathAttribute) + "=\"", "\" ", searches, random)) {
    items.push_back(HandWritten(kFileTag, path, size_and_info));
    items.push_back(HandWritten(kFileTag, path + "~", size_and_info));
  }
  for (const std::string& path : PathsCutFrom(item_line, "<Папка путь=\""_cpv, "\">", searches / 4, random)) {
    items.push_back(HandWritten(kFolderTag, path));
    items.push_back(HandWritten(kFolderTag, path + "~"));
  }

  merge.job_list = merge.target;
  merge.job_list.insert(merge.job_list.end(), {SourceLine("C:\\a"), DestinationLine("D:\\b")});
  merge.job_list.insert(merge.job_list.end(), items.begin(), items.end());
  const auto sources = PathsCutFrom(header_line, "<Исходная_папка путь=\""_cpv, "\">", searches / 8, random);
  const auto destinations =
      PathsCutFrom(header_line, "<Конечная_папка путь=\""_cpv, "\">", searches / 8, random);
  for (std::size_t pair = 0; pair < sources.size(); ++pair) {
    // Every fifth source gets "~", so those headers name a source the file does not hold.
    merge.job_list.push_back(HandWritten(kSourceTag, sources[pair] + (pair % 5 == 4 ? "~" : "")));
    merge.job_list.push_back(HandWritten(kDestinationTag, destinations[pair]));
    for (int item = 0; item < 10; ++item)
      merge.job_list.push_back(
          items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random)]);
  }
  return merge;
}

}  // namespace copier::test
