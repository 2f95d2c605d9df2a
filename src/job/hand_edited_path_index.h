// Where the lines of a job file hold the texts of paths that only a hand-edited job line can give.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "job/chain_order.h"
#include "job/text_finder.h"

namespace copier {

// Every text the merge searches for is an opening, a path and a closing, and every opening and closing
// holds a double quote. A path read from double quotes, as in every line the program writes, holds none,
// so such a path is plain: a line holds its text exactly where the line has it as a value. A path read from
// apostrophes or from no quotes at all may hold an opening or a closing, and then its text may stand across
// several values of a line, inside the texts of other such paths. These texts all come from the job list,
// so they are known before the merge starts: one automaton reads each line of the file once, in time in
// step with its length, and the marks it leaves answer for all of them. The file's lines are grouped in
// blocks whose order the merge keeps; this index answers in the same terms.
class HandEditedPathIndex {
 public:
  using Block = ChainOrder::Item;

  HandEditedPathIndex(const std::vector<std::string>& texts, const ChainOrder& order);

  // Only a block's boundary line can hold the text of a header line, since each holds a tag word.
  void NoteBoundary(Block block, std::string_view line);
  void NoteLine(Block block, std::string_view line);

  // The earliest block whose boundary holds the text, or ChainOrder::kNone.
  Block FirstBoundaryHolding(std::string_view text) const;
  // Whether a line noted in the block holds the text; ChainOrder::kNone holds none.
  bool BlockHolds(Block block, std::string_view text) const;

 private:
  bool IsEarlier(Block a, Block b) const;

  TextFinder finder_;
  const ChainOrder& order_;
  // For every mark, the earliest block whose boundary left it, in a tree of minimums over ranges of marks
  // (the leaves from finder_.MarkLimit() on): the earliest boundary holding a text is the earliest over its
  // span.
  std::vector<Block> earliest_boundaries_;
  // The marks each block's lines left, by block.
  std::vector<std::set<TextFinder::Mark>> block_marks_;
};

}  // namespace copier
