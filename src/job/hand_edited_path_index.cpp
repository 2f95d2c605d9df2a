/*
 * Builds one text finder over the hand-edited path texts and keeps two answers from the marks it
 * leaves. Boundary lines feed a tree giving the earliest block per range of marks, and other lines
 * feed a set of marks per block. A text is answered through its span of marks. Blocks are compared
 * through the shared ChainOrder, so the order seen is always the current one.
 */
#include "job/hand_edited_path_index.h"

namespace copier {

namespace {

TextFinder FinderOf(const std::vector<std::string>& texts) {
  TextFinder finder;
  for (const std::string& text : texts)
    finder.Add(text);
  finder.Prepare();
  return finder;
}

}  // namespace

HandEditedPathIndex::HandEditedPathIndex(const std::vector<std::string>& texts, const ChainOrder& order)
    : finder_(FinderOf(texts)),
      order_(order),
      earliest_boundaries_(2 * std::size_t{finder_.MarkLimit()}, ChainOrder::kNone) {}

void HandEditedPathIndex::NoteBoundary(Block block, std::string_view line) {
  finder_.ForEachMark(line, [&](TextFinder::Mark mark) {
    // Each entry is the earliest of the two below it, so the climb stops where no later block stands.
    for (std::size_t at = finder_.MarkLimit() + mark; at >= 1 && IsEarlier(block, earliest_boundaries_[at]);
         at /= 2) {
      earliest_boundaries_[at] = block;
    }
  });
}

void HandEditedPathIndex::NoteLine(Block block, std::string_view line) {
  // With no texts, no mark can ever arise, so no sets are kept.
  if (finder_.Empty()) return;
  if (block_marks_.size() <= block) block_marks_.resize(block + 1);
  finder_.ForEachMark(line, [&](TextFinder::Mark mark) { block_marks_[block].insert(mark); });
}

HandEditedPathIndex::Block HandEditedPathIndex::FirstBoundaryHolding(std::string_view text) const {
  const TextFinder::Span span = finder_.SpanOf(text);
  Block earliest = ChainOrder::kNone;
  const auto take = [&](Block block) {
    if (IsEarlier(block, earliest)) earliest = block;
  };
  const std::size_t leaves = finder_.MarkLimit();
  // Bottom-up over leaves [begin, end). An odd end is a left edge's outside neighbour. With 4
  // leaves and span [1,3), begin 5 and end 7 take entries 5 and 6, then meet at 3.
  for (std::size_t begin = leaves + span.begin, end = leaves + span.end; begin < end; begin /= 2, end /= 2) {
    if (begin % 2 == 1) take(earliest_boundaries_[begin++]);
    if (end % 2 == 1) take(earliest_boundaries_[--end]);
  }
  return earliest;
}

bool HandEditedPathIndex::BlockHolds(Block block, std::string_view text) const {
  if (block >= block_marks_.size()) return false;
  const TextFinder::Span span = finder_.SpanOf(text);
  // The line holds the text when any of its marks falls in the span's [begin, end).
  const auto mark = block_marks_[block].lower_bound(span.begin);
  return mark != block_marks_[block].end() && *mark < span.end;
}

// No block at all counts as the latest.
bool HandEditedPathIndex::IsEarlier(Block a, Block b) const {
  return a != ChainOrder::kNone && (b == ChainOrder::kNone || order_.Before(a, b));
}

}  // namespace copier
