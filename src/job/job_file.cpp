// Merging a job list into the lines of a job file, and saving the result.
//
// The merge's rules are phrased as plain searches: every header line looks its pair up from the top of the
// file, and every folder or file line is looked for in each line of its block. Done literally, saving a
// large list into a large file takes quadratic time. Here the file's lines sit in a linked list, so that an
// insertion costs nothing, and each text a rule searches for is found through a hash index of the texts the
// lines hold; the outcome is the same, line for line.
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

using NodeId = std::size_t;

class JobFileMerge {
 public:
  explicit JobFileMerge(LineList& target);
  void MergeLine(std::string_view line);
  // Puts the merged lines into the target; the merge is spent afterwards.
  void Finish();

 private:
  static constexpr NodeId kEnd = 0;
  static constexpr std::uint64_t kLabelGap = std::uint64_t{1} << 32;

  // One line of the merged file. The lines form a circular list through the node kEnd, which stands for
  // the end of the file; the block boundaries form a second one through it, in the same order, with
  // labels that grow along it so that two boundaries compare in constant time. Node i + 1 is line i of the
  // file as it was; later nodes are added lines.
  struct Node {
    std::string_view text;
    NodeId previous = kEnd;
    NodeId next = kEnd;
    NodeId previous_boundary = kEnd;
    NodeId next_boundary = kEnd;
    std::uint64_t label = 0;
  };

  // The folder and file paths held by the lines after one boundary, as far as they have been read. Lines
  // join a block only at its end, so reading on from the last line read brings the index up to date.
  struct BlockIndex {
    PathSet folders;
    PathSet files;
    NodeId last_read = kEnd;
  };
  // For each path, the first boundary line that holds the header text made with it.
  using FirstHeaders = std::unordered_map<std::string_view, NodeId>;

  bool LocatePair();
  void InsertLine(std::string_view text);
  void AddBoundary(NodeId id);
  void LabelBoundary(NodeId id);
  void RelabelBoundaries();
  void IndexHeaders(const KeyForm& form, FirstHeaders& first, NodeId id);
  const BlockIndex& IndexedBlock(NodeId boundary);
  NodeId FirstHolding(const FirstHeaders& first, std::string_view path) const;

  LineList& target_;
  const KeyForm source_form_ = WrittenLineForm(SourceLine(""));
  const KeyForm destination_form_ = WrittenLineForm(DestinationLine(""));
  const KeyForm folder_form_ = WrittenLineForm(FolderLine(""));
  const KeyForm file_form_ = FilePathForm();

  // Grown in pieces: one large array would be mapped afresh by the allocator at every merge, and the first
  // touch of each fresh memory page is a large part of the cost of a big merge.
  std::deque<Node> nodes_;
  FirstHeaders first_sources_;
  FirstHeaders first_destinations_;
  std::unordered_map<NodeId, BlockIndex> blocks_;

  std::string source_;
  std::string destination_;
  // New lines go right before this node, always a block boundary or kEnd.
  NodeId insert_before_ = kEnd;
  // The block searched for duplicates as it was when located: lines added since are not in its index yet.
  // None before the first pair is located, nor when a pair is not found.
  const BlockIndex no_block_;
  const BlockIndex* block_ = &no_block_;
};

JobFileMerge::JobFileMerge(LineList& target) : target_(target) {
  nodes_.emplace_back();
  for (const std::string& line : target)
    InsertLine(line);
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
  if (IsFolderLine(line) && block_->folders.Contains(GetAttribute(line, kFolderTag, kPathAttribute))) {
    add = false;
  }
  if (IsFileLine(line) && block_->files.Contains(GetAttribute(line, kFileTag, kPathAttribute))) add = false;
  if (add) InsertLine(line);
}

// The file's own lines keep their order and only ever move down, so filling the list from its end moves
// each of them before its old place is needed, without a second list.
void JobFileMerge::Finish() {
  const std::size_t file_lines = target_.size();
  target_.resize(nodes_.size() - 1);
  std::size_t at = target_.size();
  for (NodeId id = nodes_[kEnd].previous; id != kEnd; id = nodes_[id].previous) {
    --at;
    if (id > file_lines) {
      target_[at] = nodes_[id].text;
    } else if (id - 1 != at) {
      target_[at] = std::move(target_[id - 1]);
    }
  }
  DropTrailingHeaderLines(target_);
}

// True when the pair was found, which means both of its header texts were: the block then starts at the
// later of the two lines that hold them.
bool JobFileMerge::LocatePair() {
  if (source_.empty() || destination_.empty()) return false;
  const NodeId a = FirstHolding(first_sources_, source_);
  const NodeId b = FirstHolding(first_destinations_, destination_);
  if (a == kEnd || b == kEnd) {
    block_ = &no_block_;
    insert_before_ = kEnd;
    return false;
  }
  const NodeId start = nodes_[a].label < nodes_[b].label ? b : a;
  block_ = &IndexedBlock(start);
  insert_before_ = nodes_[start].next_boundary;
  return true;
}

void JobFileMerge::InsertLine(std::string_view text) {
  const NodeId id = nodes_.size();
  const NodeId next = insert_before_;
  const NodeId previous = nodes_[next].previous;
  nodes_.push_back({.text = text, .previous = previous, .next = next});
  nodes_[previous].next = id;
  nodes_[next].previous = id;
  if (IsBlockBoundary(text)) AddBoundary(id);
}

// A boundary is only ever inserted right before another one, or at the end.
void JobFileMerge::AddBoundary(NodeId id) {
  const NodeId next = insert_before_;
  const NodeId previous = nodes_[next].previous_boundary;
  nodes_[id].previous_boundary = previous;
  nodes_[id].next_boundary = next;
  nodes_[previous].next_boundary = id;
  nodes_[next].previous_boundary = id;
  LabelBoundary(id);
  IndexHeaders(source_form_, first_sources_, id);
  IndexHeaders(destination_form_, first_destinations_, id);
}

void JobFileMerge::LabelBoundary(NodeId id) {
  const Node& node = nodes_[id];
  const std::uint64_t low = node.previous_boundary == kEnd ? 0 : nodes_[node.previous_boundary].label;
  const std::uint64_t high = node.next_boundary == kEnd ? std::numeric_limits<std::uint64_t>::max()
                                                        : nodes_[node.next_boundary].label;
  if (high - low < 2) {
    RelabelBoundaries();
    return;
  }
  const std::uint64_t step =
      node.next_boundary == kEnd ? std::min(kLabelGap, (high - low) / 2) : (high - low) / 2;
  nodes_[id].label = low + step;
}

// Only inserting boundaries again and again at one place wears a gap out; spreading them all afresh then
// costs one pass.
void JobFileMerge::RelabelBoundaries() {
  std::uint64_t label = 0;
  for (NodeId id = nodes_[kEnd].next_boundary; id != kEnd; id = nodes_[id].next_boundary) {
    label += kLabelGap;
    nodes_[id].label = label;
  }
}

void JobFileMerge::IndexHeaders(const KeyForm& form, FirstHeaders& first, NodeId id) {
  form.ForEachPath(nodes_[id].text, [&](std::string_view path) {
    const auto [held, inserted] = first.try_emplace(path, id);
    if (!inserted && nodes_[id].label < nodes_[held->second].label) held->second = id;
  });
}

const JobFileMerge::BlockIndex& JobFileMerge::IndexedBlock(NodeId boundary) {
  const auto [entry, first_time] = blocks_.try_emplace(boundary);
  BlockIndex& block = entry->second;
  if (first_time) block.last_read = boundary;
  const NodeId block_end = nodes_[boundary].next_boundary;
  for (NodeId id = nodes_[block.last_read].next; id != block_end; id = nodes_[id].next) {
    folder_form_.ForEachPath(nodes_[id].text, [&](std::string_view path) { block.folders.Insert(path); });
    file_form_.ForEachPath(nodes_[id].text, [&](std::string_view path) { block.files.Insert(path); });
    block.last_read = id;
  }
  return block;
}

NodeId JobFileMerge::FirstHolding(const FirstHeaders& first, std::string_view path) const {
  const auto found = first.find(path);
  return found == first.end() ? kEnd : found->second;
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
