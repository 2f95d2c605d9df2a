// Merging a job list into the lines of a job file, and saving the result.
//
// The merge's rules are phrased as plain searches: every header line looks its pair up from the top of the
// file, and every folder or file line is looked for in each line of its block. Done literally, saving a
// large list into a large file takes quadratic time. Here the file's lines sit in a linked list, so that an
// insertion costs nothing, and each text a rule searches for is found through a hash index of the texts the
// lines hold; the outcome is the same, line for line.
#include <algorithm>
#include <cstdint>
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

using NodeId = std::size_t;
// The number of lines this merge has inserted so far. Each inserted line keeps the number it was given, the
// file's own lines have 0, so a block can leave out the lines that arrived after it was located.
using Stamp = std::uint64_t;

class JobFileMerge {
 public:
  // `added_at_most` bounds the lines the merge may add, so that the line list is allocated once.
  JobFileMerge(LineList& target, std::size_t added_at_most);
  void MergeLine(std::string_view line);
  // Puts the merged lines into the target; the merge is spent afterwards.
  void Finish();

 private:
  static constexpr NodeId kEnd = 0;
  static constexpr std::size_t kNotInTarget = std::numeric_limits<std::size_t>::max();
  static constexpr std::uint64_t kLabelGap = std::uint64_t{1} << 32;

  // One line of the merged file. The lines form a circular list through the node kEnd, which stands for
  // the end of the file; the block boundaries form a second one through it, in the same order, with
  // labels that grow along it so that two boundaries compare in constant time.
  struct Node {
    std::string_view text;
    std::size_t target_index = kNotInTarget;
    NodeId previous = kEnd;
    NodeId next = kEnd;
    NodeId previous_boundary = kEnd;
    NodeId next_boundary = kEnd;
    std::uint64_t label = 0;
  };

  // For each path, the earliest stamp of a line that holds it.
  using PathStamps = std::unordered_map<std::string_view, Stamp>;
  // The folder and file paths held by the lines after one boundary, up to the next one.
  struct BlockIndex {
    PathStamps folders;
    PathStamps files;
  };
  // For each path, the first boundary line that holds the header text made with it.
  using FirstHeaders = std::unordered_map<std::string_view, NodeId>;

  bool LocatePair();
  bool BlockHolds(const PathStamps& paths, std::string_view path) const;
  void InsertLine(std::string_view text, std::size_t target_index, Stamp stamp);
  void AddBoundary(NodeId id);
  void LabelBoundary(NodeId id);
  void RelabelBoundaries();
  void IndexHeaders(const KeyForm& form, FirstHeaders& first, NodeId id);
  void IndexPaths(BlockIndex& block, std::string_view text, Stamp stamp) const;
  BlockIndex& IndexedBlock(NodeId boundary);
  NodeId FirstHolding(const FirstHeaders& first, std::string_view path) const;

  LineList& target_;
  const KeyForm source_form_ = WrittenLineForm(SourceLine(""));
  const KeyForm destination_form_ = WrittenLineForm(DestinationLine(""));
  const KeyForm folder_form_ = WrittenLineForm(FolderLine(""));
  const KeyForm file_form_ = FilePathForm();

  std::vector<Node> nodes_;
  FirstHeaders first_sources_;
  FirstHeaders first_destinations_;
  // Built the first time a block is located, kept up to date from then on.
  std::unordered_map<NodeId, BlockIndex> blocks_;

  std::string source_;
  std::string destination_;
  // New lines go right before this node, always a block boundary or kEnd.
  NodeId insert_before_ = kEnd;
  // The block searched for duplicates: none before the first pair is located, nor when it is not found.
  const BlockIndex no_block_;
  const BlockIndex* block_ = &no_block_;
  Stamp block_located_at_ = 0;
  Stamp inserted_ = 0;
};

JobFileMerge::JobFileMerge(LineList& target, std::size_t added_at_most) : target_(target) {
  nodes_.reserve(1 + target.size() + added_at_most);
  nodes_.emplace_back();
  for (std::size_t i = 0; i < target.size(); ++i)
    InsertLine(target[i], i, 0);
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
  if (IsFolderLine(line) && BlockHolds(block_->folders, GetAttribute(line, kFolderTag, kPathAttribute))) {
    add = false;
  }
  if (IsFileLine(line) && BlockHolds(block_->files, GetAttribute(line, kFileTag, kPathAttribute))) {
    add = false;
  }
  if (add) InsertLine(line, kNotInTarget, ++inserted_);
}

void JobFileMerge::Finish() {
  LineList merged;
  merged.reserve(nodes_.size() - 1);
  for (NodeId id = nodes_[kEnd].next; id != kEnd; id = nodes_[id].next) {
    const Node& node = nodes_[id];
    if (node.target_index == kNotInTarget) {
      merged.emplace_back(node.text);
    } else {
      merged.push_back(std::move(target_[node.target_index]));
    }
  }
  DropTrailingHeaderLines(merged);
  target_ = std::move(merged);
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
  block_located_at_ = inserted_;
  insert_before_ = nodes_[start].next_boundary;
  return true;
}

bool JobFileMerge::BlockHolds(const PathStamps& paths, std::string_view path) const {
  const auto found = paths.find(path);
  return found != paths.end() && found->second <= block_located_at_;
}

void JobFileMerge::InsertLine(std::string_view text, std::size_t target_index, Stamp stamp) {
  const NodeId id = nodes_.size();
  const NodeId next = insert_before_;
  const NodeId previous = nodes_[next].previous;
  nodes_.push_back({.text = text, .target_index = target_index, .previous = previous, .next = next});
  nodes_[previous].next = id;
  nodes_[next].previous = id;
  if (IsBlockBoundary(text)) {
    AddBoundary(id);
    return;
  }
  // The line joins the block of the last boundary before it, if that block is indexed already.
  const auto block = blocks_.find(nodes_[next].previous_boundary);
  if (block != blocks_.end()) IndexPaths(block->second, text, stamp);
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

// Lines are indexed in the order of their stamps, so the stamp kept for a path is its earliest.
void JobFileMerge::IndexPaths(BlockIndex& block, std::string_view text, Stamp stamp) const {
  folder_form_.ForEachPath(text, [&](std::string_view path) { block.folders.try_emplace(path, stamp); });
  file_form_.ForEachPath(text, [&](std::string_view path) { block.files.try_emplace(path, stamp); });
}

JobFileMerge::BlockIndex& JobFileMerge::IndexedBlock(NodeId boundary) {
  const auto [block, built] = blocks_.try_emplace(boundary);
  if (built) {
    // Every line the block holds now was there before any block located from here on, hence stamp 0.
    for (NodeId id = nodes_[boundary].next; id != nodes_[boundary].next_boundary; id = nodes_[id].next) {
      IndexPaths(block->second, nodes_[id].text, 0);
    }
  }
  return block->second;
}

NodeId JobFileMerge::FirstHolding(const FirstHeaders& first, std::string_view path) const {
  const auto found = first.find(path);
  return found == first.end() ? kEnd : found->second;
}

}  // namespace

void MergeIntoJobFile(const LineList& job_list, LineList& target) {
  JobFileMerge merge(target, job_list.size());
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
