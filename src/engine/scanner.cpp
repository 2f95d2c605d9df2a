#include "engine/scanner.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/formatting.h"
#include "common/paths.h"
#include "engine/log_event.h"
#include "job/job_list.h"
#include "job/questions.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/system.h"
#include "platform/temporary_names.h"

namespace copier {

namespace {

// A notice refreshed more often than a screen shows frames shows nothing more, and every refresh costs
// its drawing: an update interval shorter than a frame of a 60 Hz screen refreshes the notice once a frame.
constexpr std::int64_t kNoticeFrameMilliseconds = 16;

// The folder lines a block held before its scan, and its file lines by the path the duplicate search
// compares: the "путь" of the "Файл" tag exactly as GetAttribute reads it, so a line of any letter case of
// the tag counts.
// Looking a found file up here replaces a walk over the whole block, which made a rescan quadratic when
// the folder lists its entries in another order than the block.
class ListedLines {
 public:
  // The lines of the folder listed last end where the block's new lines go in.
  ListedLines(const LineList& lines, LineIndex first, LineIndex end, LineIndex insert_at) {
    // Where the lines of the folder whose line came last end: at the next folder or header line. A folder
    // listed twice keeps the lines of its first listing. (An element of the map stays where it is when
    // the map grows.)
    LineIndex* open_folder_end = nullptr;
    for (LineIndex i = first; i < end; ++i) {
      const std::string& line = lines[static_cast<std::size_t>(i)];
      const LineKind kind = KindOfLine(line);
      if (kind == LineKind::Folder || kind == LineKind::Source || kind == LineKind::Destination) {
        if (open_folder_end != nullptr) *open_folder_end = i;
        open_folder_end = nullptr;
      }
      if (kind == LineKind::Folder) {
        const auto [folder, added] =
            folder_ends_.try_emplace(GetAttribute(line, kFolderTag, kPathAttribute), insert_at);
        if (added) open_folder_end = &folder->second;
      }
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

  // Where a new file of a listed folder goes: after the lines of that folder, so that it lies below its
  // own folder line and no other; nothing for a folder not listed.
  std::optional<LineIndex> FolderEnd(const std::string& path) const {
    const auto found = folder_ends_.find(path);
    if (found == folder_ends_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::unordered_map<std::string, LineIndex> folder_ends_;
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
// inserting each line where it goes would move the rest of a multi-block list once per line. Nothing
// reads the list's lines during the scan but for the lookup built at its start, so the list ends the same.
class BlockScan {
 public:
  BlockScan(EngineState& state, WindowOperations& ops, TickContext& context, std::string root)
      : state_(state),
        ops_(ops),
        context_(context),
        listed_(state.JobList, context.BlockFirstLine, context.BlockEnd, context.InsertAt),
        root_(std::move(root)) {}

  // Folders are walked one level at a time from the block's open folder, so no path of the walk is ever
  // spelt whole: a tree deeper than the system's longest path is scanned as well.
  void ScanTree(const FolderHandle& folder, std::string_view mask) {
    const std::string path = root_ + context_.RelativeFolder;
    const auto files = ListFolder(folder, mask);
    if (!files) return NotListed(path);
    // A rescan adds no line its block already holds: a folder listed twice would be created or removed
    // twice at the finish, and the second removal of a moved folder fails. The new files of a listed
    // folder go among its lines.
    const std::optional<LineIndex> listed_end = listed_.FolderEnd(context_.RelativeFolder);
    if (!listed_end) new_lines_.push_back({context_.InsertAt, FolderLine(context_.RelativeFolder)});
    AddFiles(*files, path + "\\", listed_end.value_or(context_.InsertAt));
    // With the mask "*" the files' listing already holds every entry; listing again would read and stat
    // the whole folder a second time.
    if (mask == "*") {
      ScanSubFolders(folder, *files, mask);
    } else if (const auto entries = ListFolder(folder, "*")) {
      ScanSubFolders(folder, *entries, mask);
    } else {
      NotListed(path);
    }
  }

  // Each new line goes in before the line at its index, in the order found.
  void InsertNewLines() {
    if (new_lines_.empty()) return;
    const auto by_place = [](const NewLine& a, const NewLine& b) { return a.before < b.before; };
    // A first scan puts every line at the block's end, in the order found.
    if (!std::is_sorted(new_lines_.begin(), new_lines_.end(), by_place))
      std::stable_sort(new_lines_.begin(), new_lines_.end(), by_place);
    LineList& lines = state_.JobList;
    const auto first = static_cast<std::size_t>(new_lines_.front().before);
    LineList rest(std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(first)),
                  std::make_move_iterator(lines.end()));
    lines.resize(first);
    lines.reserve(first + rest.size() + new_lines_.size());
    std::size_t next = first;
    for (NewLine& added : new_lines_) {
      for (; next < static_cast<std::size_t>(added.before); ++next)
        lines.push_back(std::move(rest[next - first]));
      lines.push_back(std::move(added.line));
    }
    for (; next - first < rest.size(); ++next)
      lines.push_back(std::move(rest[next - first]));
    context_.InsertAt += static_cast<LineIndex>(new_lines_.size());
    new_lines_.clear();
  }

 private:
  // The files of a folder that cannot be listed are missing from the job: the user must hear of it.
  void NotListed(const std::string& path) { LogFolderNotListed(state_, ops_, path, LastFailureReason()); }

  void AddFiles(const std::vector<FolderEntry>& entries, const std::string& folder, LineIndex before) {
    // Read once per folder, not per file: the options come as a whole copy. A change of the interval
    // during the scan still counts from the next folder on.
    const std::int64_t interval = UpdateInterval(ops_.Options());
    for (const FolderEntry& entry : entries) {
      // A file that another run is still writing, or that a killed run left, is nobody's copy.
      if (IsTemporaryName(entry.name)) continue;
      const std::optional<std::int64_t> size = SizeOfFile(entry);
      if (!size) continue;
      AddFile(entry.name, *size, before);
      state_.Counters.FilesTotal += 1;
      state_.Counters.BytesTotal += *size;
      RefreshNoticeWhenDue(interval, folder);
    }
  }

  // The size a file of the job counts with, or nothing for an entry that is not one. A link, FIFO,
  // device node or socket is made anew at the target, never read, so it counts no bytes.
  static std::optional<std::int64_t> SizeOfFile(const FolderEntry& entry) {
    if (InFileAttributeSets(entry.attributes)) return entry.size;
    if ((entry.attributes & kAttributeDirectory) != 0) return std::nullopt;
    if ((entry.attributes & (kAttributeReparsePoint | kAttributeDevice)) != 0) return 0;
    return std::nullopt;
  }

  void AddFile(const std::string& name, std::int64_t size, LineIndex before) {
    // Built from its parts rather than by cutting the source folder's text out of the full path, which
    // would also cut it out of a name holding that text (source "data", file "metadata.txt").
    const std::string path = context_.RelativeFolder + "\\" + name;
    if (IsListed(path)) return;
    new_lines_.push_back({before, FileLine(path, SizeText(size), SizeInfo(size))});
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
    const OptionValues& values = state_.Driver.Values;
    if (values.MinSizeMB <= megabytes && megabytes <= values.MaxSizeMB) return {};
    return OutOfRangeInfo(values.MinSizeMB, values.MaxSizeMB);
  }

  void RefreshNoticeWhenDue(std::int64_t interval, const std::string& folder) {
    const double now = state_.Clock();
    if (now - context_.TickStart <= static_cast<double>(std::max(interval, kNoticeFrameMilliseconds))) return;
    context_.TickStart = now;
    if (context_.ScanNotice) context_.ScanNotice->SetText(ScanNoticeText(state_.Counters, folder));
  }

  void ScanSubFolders(const FolderHandle& folder, const std::vector<FolderEntry>& entries,
                      std::string_view mask) {
    std::string& relative = context_.RelativeFolder;
    const std::size_t parent_length = relative.size();
    for (const FolderEntry& entry : entries) {
      if (!InFolderAttributeSets(entry.attributes)) continue;
      relative += "\\" + entry.name;
      const FolderHandle sub_folder = folder.Enter(entry.name);
      // A folder removed since its parent was listed had nothing left to find.
      if (sub_folder.IsOpen()) {
        ScanTree(sub_folder, mask);
      } else if (!sub_folder.WasMissing()) {
        NotListed(root_ + relative);
      }
      // Cut back to the parent's length rather than at the last separator: a name on this system may
      // itself hold a "\".
      relative.resize(parent_length);
    }
  }

  EngineState& state_;
  WindowOperations& ops_;
  TickContext& context_;
  const ListedLines listed_;
  struct NewLine {
    LineIndex before;  // the index of the job-list line it goes in front of, as the list stood
    std::string line;
  };
  std::vector<NewLine> new_lines_;
  const std::string root_;  // the block's source folder, resolved
};

}  // namespace

void ScanFolder(EngineState& state, WindowOperations& ops, TickContext& context, std::string_view folder,
                std::string_view mask) {
  std::string root = NormalisePath(state.Questions, state.ProgramFolder, folder);
  // An empty folder names none; with the separator appended it would be the root of the file system.
  if (root.empty()) return;
  const NamedFolder& named = state.Driver.Folders.Of(root);
  BlockScan scan(state, ops, context, std::move(root));
  // A source folder that is gone, as after a move run before, has nothing to find; one that is there but
  // cannot be opened is reported as the folders below it are.
  if (named.IsMissing()) return;
  scan.ScanTree(named.Folder(), mask);
  scan.InsertNewLines();
}

void ScanSourceBlocks(EngineState& state, WindowOperations& ops, TickContext& context) {
  const LineList& lines = state.JobList;
  LineIndex next = 0;
  while (true) {
    // A line is a source line by its own tag: a file whose name merely holds the tag's word must not open
    // a block of its own, whose empty source folder would be the whole file system.
    const LineIndex current = FindLineForward(LineKind::Source, lines, next);
    if (current >= static_cast<LineIndex>(lines.size())) return;
    state.Driver.CurrentSourceFolder =
        GetAttribute(lines[static_cast<std::size_t>(current)], kSourceTag, kPathAttribute);
    next = FindLineForward(LineKind::Source, lines, current + 1);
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
