// Merging a job list into the lines of a job file, and saving the result.
//
// The merge, as users have always met it:
//
//   It keeps the source path and the destination path last met in the job list (both empty at first), the
//   place where it adds lines (the end of the file at first) and the block of the file it searches for
//   duplicates (none at first). For each line of the job list, in order (a line is of the kind of its own
//   tag, whatever its values hold):
//   - A source line sets the source path, a destination line the destination path; each then locates the
//     pair (below) and is not added when the pair was found.
//   - A folder line is not added when a line of the searched block holds `<Папка путь="P">` made with its
//     path P; a file line, when one holds `путь="P" `. A line of the block only has to hold the text: it
//     need not be of that kind, nor hold nothing else.
//   - Every line not ruled out so is added at the adding place, which moves on past it.
//   Locating the pair happens only when both paths are non-empty. The first line of the file that holds
//   the source line written with the source path, and the first that holds the destination line written
//   with the destination path, are each looked for from the top. When both are found, the block starts at
//   the later of the two and ends before the next line after that which holds either tag word, even without
//   "<"; lines are added at its end and the lines between its start and its end are searched. Otherwise the
//   pair is not found: lines are added at the end of the file and nothing is searched.
//   The lines the merge adds count as the file's for every later search, except that a block is searched
//   as it stood when it was located. At the end, header lines at the end of the file are dropped.
//
// Done literally, every search reads the whole file or block again, and the merge takes time in step with
// the square of the file. Here each line of the file, and each line the merge adds, is read once, in time
// in step with its length, into an index of its block that answers the searches. So the whole merge takes
// time in step with the bytes of the file and the list, times a logarithm at most, whatever they hold: long
// lines, lines full of openings and closings, paths with quotes, blocks located again and again or blocks
// put at one place.
//
// The lines the program writes hold each path as a plain value, and a set of values per block answers for
// them (see TextForm). The texts of paths that only a hand-edited job line gives have an index of their own
// (HandEditedPathIndex).
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/paths.h"
#include "job/chain_order.h"
#include "job/hand_edited_path_index.h"
#include "job/job_list.h"
#include "job/path_set.h"
#include "job/tag_line.h"
#include "platform/file_system.h"

namespace copier {

namespace {

// A line that holds either tag word, with or without "<", ends the block before it.
bool IsBlockBoundary(std::string_view line) {
  return line.find(kSourceTag) != std::string_view::npos ||
         line.find(kDestinationTag) != std::string_view::npos;
}

void DropTrailingHeaderLines(LineList& lines) {
  while (!lines.empty() && (IsSourceLine(lines.back()) || IsDestinationLine(lines.back())))
    lines.pop_back();
}

// The texts a rule searches for: an opening, a path and a closing.
struct TextForm {
  std::string opening;
  std::string closing;

  std::string With(std::string_view path) const { return opening + std::string(path) + closing; }

  bool IsPlain(std::string_view path) const {
    return path.find(opening) == std::string_view::npos && path.find(closing) == std::string_view::npos;
  }

  // Visits the plain values of a line: for each opening, the text after it up to the first closing at or
  // after that point. A line holds the text of a plain path exactly when the path is one of these values:
  // holding no closing, the path ends at the first closing after its opening. (No opening or closing of
  // ours begins with its own end, so two openings never overlap, and no closing ends one byte past a path.)
  // A value with the next opening wholly inside it holds an opening, so it can equal no plain path; leaving
  // those out keeps the values apart, and with both searches only moving forward, a line is read in time
  // in step with its length however many openings and closings it holds.
  template <typename Visit>
  void ForEachPlainValue(std::string_view line, Visit visit) const {
    std::size_t close = 0;
    for (std::size_t open = line.find(opening); open != std::string_view::npos;) {
      const std::size_t value = open + opening.size();
      const std::size_t next_open = line.find(opening, value);
      if (close < value) close = line.find(closing, value);
      if (close == std::string_view::npos) return;
      if (next_open == std::string_view::npos || next_open + opening.size() > close) {
        visit(line.substr(value, close - value));
      }
      open = next_open;
    }
  }
};

// A path read from double quotes holds no double quote, while every opening and closing holds one. So only
// a line with a value in other quotes or in none, an "=" without a double quote after it, can give a path
// that is not plain; no line the program writes has one.
bool MayGiveHandEditedPaths(std::string_view line) {
  for (std::size_t equals = line.find('='); equals != std::string_view::npos;
       equals = line.find('=', equals + 1)) {
    if (line.substr(equals + 1, 1) != "\"") return true;
  }
  return false;
}

// The form of the written lines, `...путь="%s">`, taken from the line builders themselves.
TextForm WrittenLineForm(std::string written_with_empty_path) {
  constexpr std::string_view kClosing = "\">";
  written_with_empty_path.resize(written_with_empty_path.size() - kClosing.size());
  return {std::move(written_with_empty_path), std::string(kClosing)};
}

// A file line is recognised by its path attribute alone: `путь="%s" `.
TextForm FilePathForm() {
  return {std::string(kPathAttribute) + "=\"", "\" "};
}

using BlockId = ChainOrder::Item;

// The merged file as a chain of blocks: each block is a boundary line (a line that holds either tag word)
// and the lines after it up to the next boundary, and the first block holds the lines before the first
// boundary. A merge only ever adds a line at the end of a block: after the block it located, or after the
// last block of the file. A boundary it adds opens a new block right after that one, which takes the lines
// that follow. So every block's lines stay a plain list that only grows at its end, and a ChainOrder tells
// which of two blocks comes first, as the header searches need.
class JobFileMerge {
 public:
  JobFileMerge(const LineList& job_list, LineList& target);
  void MergeLine(std::string_view line);
  // Puts the merged lines into the target; the merge is spent afterwards.
  void Finish();

 private:
  static constexpr std::size_t kAdded = std::numeric_limits<std::size_t>::max();

  struct Line {
    std::string_view text;
    std::size_t target_index = kAdded;  // where a line of the file itself stood
  };

  struct Block {
    Line boundary;           // none for the first block
    std::deque<Line> lines;  // in pieces: no copying as it grows, and no large block mapped afresh per merge
    // What the lines hold, read up to the last time the block was located.
    PathSet folders;
    PathSet files;
    std::size_t lines_read = 0;
  };

  // For each plain path, the earliest block whose boundary holds the header text made with it.
  using FirstHeaders = std::unordered_map<std::string_view, BlockId>;

  std::vector<std::string> HandEditedTexts(const LineList& job_list) const;
  void AddLine(Line line);
  void NoteHeaders(BlockId id);
  bool LocatePair();
  void ReadBlock(BlockId id);
  BlockId FirstHolding(const TextForm& form, const FirstHeaders& first, std::string_view path) const;
  const Block& Searched() const { return searched_ == ChainOrder::kNone ? nothing_ : blocks_[searched_]; }
  bool SearchedBlockHolds(const TextForm& form, const PathSet& plain_values, std::string_view path) const;

  LineList& target_;
  const TextForm source_form_ = WrittenLineForm(SourceLine(""));
  const TextForm destination_form_ = WrittenLineForm(DestinationLine(""));
  const TextForm folder_form_ = WrittenLineForm(FolderLine(""));
  const TextForm file_form_ = FilePathForm();

  ChainOrder order_;
  std::deque<Block> blocks_;  // by id, in the order they were opened
  // New lines are added at the end of this block.
  BlockId current_ = ChainOrder::kFirst;
  FirstHeaders first_sources_;
  FirstHeaders first_destinations_;
  HandEditedPathIndex hand_edited_;

  std::string source_;
  std::string destination_;
  // The block searched for duplicates, as it stood when located: lines added since are not read yet. None
  // before the first pair is located, nor when a pair is not found.
  BlockId searched_ = ChainOrder::kNone;
  const Block nothing_;
};

JobFileMerge::JobFileMerge(const LineList& job_list, LineList& target)
    : target_(target), hand_edited_(HandEditedTexts(job_list), order_) {
  blocks_.emplace_back();
  for (std::size_t i = 0; i < target.size(); ++i)
    AddLine({target[i], i});
}

// Every text the merge will search for comes from the job list, so those of hand-edited paths are all
// known up front.
std::vector<std::string> JobFileMerge::HandEditedTexts(const LineList& job_list) const {
  std::vector<std::string> texts;
  const auto note = [&](const TextForm& form, std::string_view line, std::string_view tag) {
    const std::string path = GetAttribute(line, tag, kPathAttribute);
    if (!form.IsPlain(path)) texts.push_back(form.With(path));
  };
  for (const std::string& line : job_list) {
    if (!MayGiveHandEditedPaths(line)) continue;
    if (IsSourceLine(line)) note(source_form_, line, kSourceTag);
    if (IsDestinationLine(line)) note(destination_form_, line, kDestinationTag);
    if (IsFolderLine(line)) note(folder_form_, line, kFolderTag);
    if (IsFileLine(line)) note(file_form_, line, kFileTag);
  }
  return texts;
}

void JobFileMerge::MergeLine(std::string_view line) {
  bool add = true;
  if (IsSourceLine(line)) {
    source_ = GetAttribute(line, kSourceTag, kPathAttribute);
    if (LocatePair()) add = false;
  }
  if (IsDestinationLine(line)) {
    destination_ = GetAttribute(line, kDestinationTag, kPathAttribute);
    if (LocatePair()) add = false;
  }
  if (IsFolderLine(line) &&
      SearchedBlockHolds(folder_form_, Searched().folders, GetAttribute(line, kFolderTag, kPathAttribute))) {
    add = false;
  }
  if (IsFileLine(line) &&
      SearchedBlockHolds(file_form_, Searched().files, GetAttribute(line, kFileTag, kPathAttribute))) {
    add = false;
  }
  if (add) AddLine({line});
}

void JobFileMerge::Finish() {
  std::size_t count = 0;
  for (const Block& block : blocks_)
    count += 1 + block.lines.size();
  LineList merged;
  merged.reserve(count);
  const auto put = [&](const Line& line) {
    if (line.target_index == kAdded) {
      merged.emplace_back(line.text);
    } else {
      merged.push_back(std::move(target_[line.target_index]));
    }
  };
  for (BlockId id = ChainOrder::kFirst; id != ChainOrder::kNone; id = order_.Next(id)) {
    const Block& block = blocks_[id];
    if (id != ChainOrder::kFirst) put(block.boundary);
    for (const Line& line : block.lines)
      put(line);
  }
  DropTrailingHeaderLines(merged);
  target_ = std::move(merged);
}

void JobFileMerge::AddLine(Line line) {
  if (IsBlockBoundary(line.text)) {
    current_ = order_.PutAfter(current_);
    blocks_.emplace_back().boundary = line;
    NoteHeaders(current_);
  } else {
    blocks_[current_].lines.push_back(line);
  }
}

// Only a boundary line can hold a header text, since each holds a tag word.
void JobFileMerge::NoteHeaders(BlockId id) {
  const auto keep_earliest = [&](FirstHeaders& first, std::string_view path) {
    const auto [held, added] = first.try_emplace(path, id);
    if (!added && order_.Before(id, held->second)) held->second = id;
  };
  const std::string_view line = blocks_[id].boundary.text;
  source_form_.ForEachPlainValue(line, [&](std::string_view path) { keep_earliest(first_sources_, path); });
  destination_form_.ForEachPlainValue(
      line, [&](std::string_view path) { keep_earliest(first_destinations_, path); });
  hand_edited_.NoteBoundary(id, line);
}

// True when the pair was found, which means both of its header texts were: the block then starts at the
// later of the two lines that hold them.
bool JobFileMerge::LocatePair() {
  if (source_.empty() || destination_.empty()) return false;
  const BlockId a = FirstHolding(source_form_, first_sources_, source_);
  const BlockId b = FirstHolding(destination_form_, first_destinations_, destination_);
  if (a == ChainOrder::kNone || b == ChainOrder::kNone) {
    searched_ = ChainOrder::kNone;
    current_ = order_.Last();
    return false;
  }
  current_ = order_.Before(a, b) ? b : a;
  ReadBlock(current_);
  searched_ = current_;
  return true;
}

// Lines only join a block at its end, so reading on from the last line read brings its holdings up to date.
void JobFileMerge::ReadBlock(BlockId id) {
  Block& block = blocks_[id];
  for (; block.lines_read < block.lines.size(); ++block.lines_read) {
    const std::string_view line = block.lines[block.lines_read].text;
    folder_form_.ForEachPlainValue(line, [&](std::string_view path) { block.folders.Insert(path); });
    file_form_.ForEachPlainValue(line, [&](std::string_view path) { block.files.Insert(path); });
    hand_edited_.NoteLine(id, line);
  }
}

BlockId JobFileMerge::FirstHolding(const TextForm& form, const FirstHeaders& first,
                                   std::string_view path) const {
  if (!form.IsPlain(path)) return hand_edited_.FirstBoundaryHolding(form.With(path));
  const auto found = first.find(path);
  return found == first.end() ? ChainOrder::kNone : found->second;
}

// Whether the block searched for duplicates holds the text made with the path.
bool JobFileMerge::SearchedBlockHolds(const TextForm& form, const PathSet& plain_values,
                                      std::string_view path) const {
  if (form.IsPlain(path)) return plain_values.Contains(path);
  return hand_edited_.BlockHolds(searched_, form.With(path));
}

}  // namespace

void MergeIntoJobFile(const LineList& job_list, LineList& target) {
  JobFileMerge merge(job_list, target);
  for (const std::string& line : job_list)
    merge.MergeLine(line);
  merge.Finish();
}

JobFileSaveResult SaveJobFile(const LineList& job_list, std::string_view path) {
  LineList lines;
  // Only a plain file is merged into and replaced: the save's rename would put a new file in place of a
  // symbolic link (leaving the file it points to stale), and a folder, a pipe or a device is no job file.
  if (const auto existing = AttributesOf(path)) {
    if (!InFileAttributeSets(*existing) || !LoadTextFile(lines, path))
      return JobFileSaveResult::CannotReadExisting;
  }
  MergeIntoJobFile(job_list, lines);
  return SaveTextFile(lines, path) ? JobFileSaveResult::Saved : JobFileSaveResult::CannotWrite;
}

}  // namespace copier
