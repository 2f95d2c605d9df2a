#include "engine/scanner.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/formatting.h"
#include "common/paths.h"
#include "job/job_list.h"
#include "job/questions.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/system.h"

namespace copier {

namespace {

// The folder lines a block held before its scan, and its file lines by the path the duplicate search
// compares: the "путь" of the "Файл" tag exactly as GetAttribute reads it, so a line of any letter case of
// the tag counts.
// Looking a found file up here replaces a walk over the whole block, which made a rescan quadratic when
// the folder lists its entries in another order than the block.
class ListedLines {
 public:
  ListedLines(const LineList& lines, LineIndex first, LineIndex end) {
    for (LineIndex i = first; i < end; ++i) {
      const std::string& line = lines[static_cast<std::size_t>(i)];
      if (IsFolderLine(line)) folders_.insert(GetAttribute(line, kFolderTag, kPathAttribute));
      std::string path = GetAttribute(line, kFileTag, kPathAttribute);
      // A found file's path always starts with "\", so an empty one can never be met.
      if (!path.empty()) lines_by_path_[std::move(path)].push_back(i);
    }
  }

  // The first line from `start` on that lists `path`.
  std::optional<LineIndex> FindFrom(const std::string& path, LineIndex start) const {
    const auto found = lines_by_path_.find(path);
    if (found == lines_by_path_.end()) return std::nullopt;
    const std::vector<LineIndex>& lines = found->second;
    const auto line = std::lower_bound(lines.begin(), lines.end(), start);
    if (line == lines.end()) return std::nullopt;
    return *line;
  }

  bool HasFolder(const std::string& path) const { return folders_.contains(path); }

 private:
  std::unordered_set<std::string> folders_;
  std::unordered_map<std::string, std::vector<LineIndex>> lines_by_path_;  // ascending indices
};

std::string OutOfRangeInfo(double min_mb, double max_mb) {
  return std::string(kVerdictOutOfRange) + " от "_cp + FormatGeneral(min_mb) + " до "_cp +
         FormatGeneral(max_mb) + " Мбайт"_cp;
}

std::string ScanNoticeText(const OperationCounters& counters, std::string_view folder) {
  const SizeWithUnit total = SizeInUnits(counters.BytesTotal);
  return "Количество найденных файлов: "_cp + std::to_string(counters.FilesTotal) + "\r" +
         "Общий размер файлов: "_cp + FormatFixed(total.value, 3) + " " + std::string(total.unit) + "\r" +
         "Текущая папка: "_cp + std::string(folder);
}

// The scan of one block. Its new lines are gathered and put into the job list in one go at the end:
// inserting each line at InsertAt would move the rest of a multi-block list once per line. Nothing reads
// the lines at or after InsertAt during the scan, so the list ends the same.
class BlockScan {
 public:
  BlockScan(EngineState& state, WindowOperations& ops, TickContext& context)
      : state_(state),
        ops_(ops),
        context_(context),
        listed_(state.JobList, context.BlockFirstLine, context.BlockEnd) {}

  void ScanTree(std::string_view folder_path, std::string_view mask) {
    const std::string folder = NormalisePath(state_.Questions, folder_path) + "\\";
    const auto files = ListFolder(folder, mask);
    if (!files) return;
    // A rescan adds no line its block already holds: a folder listed twice would be created or removed
    // twice at the finish, and the second removal of a moved folder fails.
    if (!listed_.HasFolder(context_.RelativeFolder)) new_lines_.push_back(FolderLine(context_.RelativeFolder));
    AddFiles(*files, folder);
    // With the mask "*" the files' listing already holds every entry; listing again would read and stat
    // the whole folder a second time.
    if (mask == "*") {
      ScanSubFolders(*files, mask);
    } else if (const auto entries = ListFolder(folder, "*")) {
      ScanSubFolders(*entries, mask);
    }
  }

  void InsertNewLines() {
    LineList& lines = state_.JobList;
    lines.insert(lines.begin() + context_.InsertAt, std::make_move_iterator(new_lines_.begin()),
                 std::make_move_iterator(new_lines_.end()));
    context_.InsertAt += static_cast<LineIndex>(new_lines_.size());
    new_lines_.clear();
  }

 private:
  void AddFiles(const std::vector<FolderEntry>& entries, const std::string& folder) {
    // Read once per folder, not per file: the options come as a whole copy. A change of the interval
    // during the scan still counts from the next folder on.
    const std::int64_t interval = ParseInteger(ops_.Options().UpdateInterval);
    for (const FolderEntry& entry : entries) {
      if (!InFileAttributeSets(entry.attributes)) continue;
      AddFile(entry);
      state_.Counters.FilesTotal += 1;
      state_.Counters.BytesTotal += entry.size;
      RefreshNoticeWhenDue(interval, folder);
    }
  }

  void AddFile(const FolderEntry& entry) {
    // Built from its parts rather than by cutting the source folder's text out of the full path, which
    // would also cut it out of a name holding that text (source "data", file "metadata.txt").
    const std::string path = context_.RelativeFolder + "\\" + entry.name;
    if (IsListed(path)) return;
    new_lines_.push_back(FileLine(path, SizeText(entry.size), SizeInfo(entry.size)));
  }

  bool IsListed(const std::string& path) {
    const auto line = listed_.FindFrom(path, context_.BlockFirstLine);
    if (!line) return false;
    // Files met in the order they were listed before walk the search's start along the block.
    if (*line == context_.BlockFirstLine) ++context_.BlockFirstLine;
    return true;
  }

  std::string SizeInfo(std::int64_t size) const {
    const double megabytes = BytesToMegabytes(size);
    const DriverState& driver = state_.Driver;
    if (driver.MinSizeMB <= megabytes && megabytes <= driver.MaxSizeMB) return {};
    return OutOfRangeInfo(driver.MinSizeMB, driver.MaxSizeMB);
  }

  void RefreshNoticeWhenDue(std::int64_t interval, const std::string& folder) {
    const double now = state_.Clock();
    if (now - context_.TickStart <= static_cast<double>(interval)) return;
    context_.TickStart = now;
    if (context_.ScanNotice) context_.ScanNotice->SetText(ScanNoticeText(state_.Counters, folder));
  }

  void ScanSubFolders(const std::vector<FolderEntry>& entries, std::string_view mask) {
    std::string& relative = context_.RelativeFolder;
    const std::size_t parent_length = relative.size();
    for (const FolderEntry& entry : entries) {
      if (!InFolderAttributeSets(entry.attributes)) continue;
      relative += "\\" + entry.name;
      ScanTree(state_.Driver.CurrentSourceFolder + relative, mask);
      // Cut back to the parent's length rather than at the last separator: a name on this system may
      // itself hold a "\".
      relative.resize(parent_length);
    }
  }

  EngineState& state_;
  WindowOperations& ops_;
  TickContext& context_;
  const ListedLines listed_;
  std::vector<std::string> new_lines_;
};

}  // namespace

void ScanFolder(EngineState& state, WindowOperations& ops, TickContext& context, std::string_view folder,
                std::string_view mask) {
  // An empty folder names none; with the separator appended it would be the root of the file system.
  if (NormalisePath(state.Questions, folder).empty()) return;
  BlockScan scan(state, ops, context);
  scan.ScanTree(folder, mask);
  scan.InsertNewLines();
}

void ScanSourceBlocks(EngineState& state, WindowOperations& ops, TickContext& context) {
  const LineList& lines = state.JobList;
  LineIndex next = 0;
  while (true) {
    // A line is a source line by "<" and the tag: a file whose name merely holds the tag's word must not
    // open a block of its own, whose empty source folder would be the whole file system.
    const LineIndex current = FindLineForward(kSourceLineMark, lines, next);
    if (current >= static_cast<LineIndex>(lines.size())) return;
    state.Driver.CurrentSourceFolder =
        GetAttribute(lines[static_cast<std::size_t>(current)], kSourceTag, kPathAttribute);
    next = FindLineForward(kSourceLineMark, lines, current + 1);
    // The block's lines from the one after its last header line before its first file line.
    context.BlockFirstLine = current;
    for (LineIndex j = current + 1; j < next; ++j) {
      const std::string& line = lines[static_cast<std::size_t>(j)];
      if (IsSourceLine(line) || IsDestinationLine(line)) context.BlockFirstLine = j + 1;
      if (IsFileLine(line)) break;
    }
    context.BlockEnd = next;
    context.InsertAt = next;
    context.RelativeFolder.clear();
    ScanFolder(state, ops, context, state.Driver.CurrentSourceFolder, "*");
  }
}

}  // namespace copier
