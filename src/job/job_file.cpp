// Merging a job list into the lines of a job file, and saving the result.
//
// The merge's rules are phrased as plain searches: every header line looks its pair up from the top of the
// file, and every folder or file line is looked for in each line of its block. Done literally, saving a
// large list into a large file takes quadratic time. Here the file is held as a chain of blocks, each growing
// only at its end, and each text a rule searches for is found through a hash index of the texts the lines
// hold; the outcome is the same, line for line.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/paths.h"
#include "job/job_list.h"
#include "job/tag_line.h"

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

// A searched text is `before`, a path, then `after`. A line contains it exactly when the path is one of the
// texts that the line holds between an occurrence of `before` and any later occurrence of `after`: every
// later occurrence counts, not just the first, because a path read from a hand-written line may itself hold
// `after`.
struct KeyForm {
  std::string before;
  std::string after;

  template <typename Visit>
  void ForEachPath(std::string_view line, Visit visit) const {
    for (std::size_t open = line.find(before); open != std::string_view::npos;
         open = line.find(before, open + 1)) {
      const std::size_t path_start = open + before.size();
      for (std::size_t close = line.find(after, path_start); close != std::string_view::npos;
           close = line.find(after, close + 1)) {
        visit(line.substr(path_start, close - path_start));
      }
    }
  }
};

// The form of the written lines, `...путь="%s">`, taken from the line builders themselves.
KeyForm WrittenLineForm(std::string written_with_empty_path) {
  constexpr std::string_view kClosing = "\">";
  written_with_empty_path.resize(written_with_empty_path.size() - kClosing.size());
  return {std::move(written_with_empty_path), std::string(kClosing)};
}

// A file line is recognised by its path attribute alone: `путь="%s" `.
KeyForm FilePathForm() {
  return {std::string(kPathAttribute) + "=\"", "\" "};
}

// A set of paths, each a view into a line that outlives it. One flat array, probed linearly: the index of a
// large block outgrows the processor's caches, and a set of linked nodes pays a cache miss and an
// allocation per entry.
class PathSet {
 public:
  void Insert(std::string_view path) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    const std::size_t hash = Hash(path);
    Slot& slot = slots_[SlotOf(path, hash)];
    if (slot.path.data() != nullptr) return;
    slot = {path, hash};
    ++count_;
  }

  bool Contains(std::string_view path) const {
    return !slots_.empty() && slots_[SlotOf(path, Hash(path))].path.data() != nullptr;
  }

 private:
  // A free slot holds a view without data; a view into a line never lacks it, even when empty.
  struct Slot {
    std::string_view path;
    std::size_t hash = 0;
  };

  static std::size_t Hash(std::string_view path) { return std::hash<std::string_view>{}(path); }

  // The slot that holds the path, or the free one where it belongs.
  std::size_t SlotOf(std::string_view path, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at].path.data() != nullptr && (slots_[at].hash != hash || slots_[at].path != path)) {
      at = (at + 1) & mask;
    }
    return at;
  }

  void Grow() {
    std::vector<Slot> old(std::max<std::size_t>(16, 2 * slots_.size()));
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.path.data() != nullptr) slots_[SlotOf(slot.path, slot.hash)] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

// The merged file as a chain of blocks: each block is a boundary line (a line that holds either tag word)
// and the lines after it up to the next boundary, and the head block holds the lines before the first
// boundary. A merge only ever adds a line at the end of a block: after the block it located, or after the
// last block of the file. A boundary it adds opens a new block right after that one, which takes the lines
// that follow. So every block's lines stay a plain list that only grows at its end.
class JobFileMerge {
 public:
  explicit JobFileMerge(LineList& target);
  void MergeLine(std::string_view line);
  // Puts the merged lines into the target; the merge is spent afterwards.
  void Finish();

 private:
  using BlockId = std::size_t;
  static constexpr BlockId kHead = 0;
  static constexpr BlockId kNoBlock = std::numeric_limits<BlockId>::max();
  static constexpr std::uint64_t kLabelGap = std::uint64_t{1} << 32;
  static constexpr std::size_t kAdded = std::numeric_limits<std::size_t>::max();

  struct Line {
    std::string_view text;
    std::size_t target_index = kAdded;  // where a line of the file itself stood
  };

  struct Block {
    Line boundary;           // none for the head block
    std::deque<Line> lines;  // in pieces: no copying as it grows, and no large block mapped afresh per merge
    BlockId next = kNoBlock;
    // Grows along the chain, so that two blocks compare in constant time.
    std::uint64_t label = 0;
    // The folder and file paths of the lines read so far; since lines only join at the end, reading on
    // from the last line read brings them up to date.
    PathSet folders;
    PathSet files;
    std::size_t lines_read = 0;
  };

  // For each path, the first block whose boundary holds the header text made with it.
  using FirstHeaders = std::unordered_map<std::string_view, BlockId>;

  void AddLine(Line line);
  void OpenBlockAfterCurrent(Line boundary);
  bool LocatePair();
  void LabelBlock(BlockId previous, BlockId id);
  void RelabelBlocks();
  void IndexHeaders(const KeyForm& form, FirstHeaders& first, BlockId id);
  const Block& IndexedBlock(BlockId id);
  BlockId FirstHolding(const FirstHeaders& first, std::string_view path) const;

  LineList& target_;
  const KeyForm source_form_ = WrittenLineForm(SourceLine(""));
  const KeyForm destination_form_ = WrittenLineForm(DestinationLine(""));
  const KeyForm folder_form_ = WrittenLineForm(FolderLine(""));
  const KeyForm file_form_ = FilePathForm();

  std::deque<Block> blocks_;  // in the order they were opened; `next` gives the file's order
  BlockId last_block_ = kHead;
  // New lines are added at the end of this block.
  BlockId current_ = kHead;
  FirstHeaders first_sources_;
  FirstHeaders first_destinations_;

  std::string source_;
  std::string destination_;
  // The block searched for duplicates, as it was when located: lines added since are not read yet. None
  // before the first pair is located, nor when a pair is not found.
  const Block no_block_;
  const Block* searched_ = &no_block_;
};

JobFileMerge::JobFileMerge(LineList& target) : target_(target) {
  blocks_.emplace_back();
  for (std::size_t i = 0; i < target.size(); ++i)
    AddLine({target[i], i});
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
  if (IsFolderLine(line) && searched_->folders.Contains(GetAttribute(line, kFolderTag, kPathAttribute))) {
    add = false;
  }
  if (IsFileLine(line) && searched_->files.Contains(GetAttribute(line, kFileTag, kPathAttribute)))
    add = false;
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
  for (BlockId id = kHead; id != kNoBlock; id = blocks_[id].next) {
    const Block& block = blocks_[id];
    if (id != kHead) put(block.boundary);
    for (const Line& line : block.lines)
      put(line);
  }
  DropTrailingHeaderLines(merged);
  target_ = std::move(merged);
}

void JobFileMerge::AddLine(Line line) {
  if (IsBlockBoundary(line.text)) {
    OpenBlockAfterCurrent(line);
  } else {
    blocks_[current_].lines.push_back(line);
  }
}

void JobFileMerge::OpenBlockAfterCurrent(Line boundary) {
  const BlockId id = blocks_.size();
  Block& block = blocks_.emplace_back();
  block.boundary = boundary;
  block.next = blocks_[current_].next;
  blocks_[current_].next = id;
  if (last_block_ == current_) last_block_ = id;
  LabelBlock(current_, id);
  current_ = id;
  IndexHeaders(source_form_, first_sources_, id);
  IndexHeaders(destination_form_, first_destinations_, id);
}

// True when the pair was found, which means both of its header texts were: the block then starts at the
// later of the two lines that hold them.
bool JobFileMerge::LocatePair() {
  if (source_.empty() || destination_.empty()) return false;
  const BlockId a = FirstHolding(first_sources_, source_);
  const BlockId b = FirstHolding(first_destinations_, destination_);
  if (a == kNoBlock || b == kNoBlock) {
    searched_ = &no_block_;
    current_ = last_block_;
    return false;
  }
  current_ = blocks_[a].label < blocks_[b].label ? b : a;
  searched_ = &IndexedBlock(current_);
  return true;
}

// A block opens right after the one before it; its label goes halfway between theirs.
void JobFileMerge::LabelBlock(BlockId previous, BlockId id) {
  const std::uint64_t low = blocks_[previous].label;
  const BlockId next = blocks_[id].next;
  const std::uint64_t high =
      next == kNoBlock ? std::numeric_limits<std::uint64_t>::max() : blocks_[next].label;
  if (high - low < 2) {
    RelabelBlocks();
    return;
  }
  blocks_[id].label = low + (next == kNoBlock ? std::min(kLabelGap, (high - low) / 2) : (high - low) / 2);
}

// Only opening blocks again and again at one place wears a gap out; spreading them all afresh then costs
// one pass.
void JobFileMerge::RelabelBlocks() {
  std::uint64_t label = 0;
  for (BlockId id = kHead; id != kNoBlock; id = blocks_[id].next) {
    blocks_[id].label = label;
    label += kLabelGap;
  }
}

void JobFileMerge::IndexHeaders(const KeyForm& form, FirstHeaders& first, BlockId id) {
  form.ForEachPath(blocks_[id].boundary.text, [&](std::string_view path) {
    const auto [held, inserted] = first.try_emplace(path, id);
    if (!inserted && blocks_[id].label < blocks_[held->second].label) held->second = id;
  });
}

const JobFileMerge::Block& JobFileMerge::IndexedBlock(BlockId id) {
  Block& block = blocks_[id];
  for (; block.lines_read < block.lines.size(); ++block.lines_read) {
    const std::string_view text = block.lines[block.lines_read].text;
    folder_form_.ForEachPath(text, [&](std::string_view path) { block.folders.Insert(path); });
    file_form_.ForEachPath(text, [&](std::string_view path) { block.files.Insert(path); });
  }
  return block;
}

JobFileMerge::BlockId JobFileMerge::FirstHolding(const FirstHeaders& first, std::string_view path) const {
  const auto found = first.find(path);
  return found == first.end() ? kNoBlock : found->second;
}

}  // namespace

void MergeIntoJobFile(const LineList& job_list, LineList& target) {
  JobFileMerge merge(target);
  for (const std::string& line : job_list)
    merge.MergeLine(line);
  merge.Finish();
}

JobFileSaveResult SaveJobFile(const LineList& job_list, std::string_view path) {
  LineList lines;
  if (IsFile(path) && !LoadTextFile(lines, path)) return JobFileSaveResult::CannotReadExisting;
  MergeIntoJobFile(job_list, lines);
  return SaveTextFile(lines, path) ? JobFileSaveResult::Saved : JobFileSaveResult::CannotWrite;
}

}  // namespace copier
