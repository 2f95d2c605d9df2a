// Moving file items between neighbouring lists of the review. A moved item lands right after the header
// items of its block in the target list, found by their texts; header items themselves never move.
#pragma once

#include <functional>
#include <string_view>

#include "common/text_file.h"
#include "job/job_list.h"

namespace copier {

// What a move does to the item's text: a file leaving the forbidden list drops its verdict in parentheses.
enum class ItemText { Keep, DropVerdict };

// "Исходная папка: ..." or "Конечная папка: ...", anywhere in the item.
bool IsHeaderItem(std::string_view item);

// The index in the target after which item `index` of the source goes: the later of the last target
// items that contain the texts of the header items above it. A header missing above the item stands for
// the item itself, and a text the target lacks sends the item to the target's end.
LineIndex MoveInsertPosition(const LineList& source, const LineList& target, LineIndex index);

// Whether item `index` of the source would move: it lies within the source and is no header item.
bool IsMovable(const LineList& source, LineIndex index);

// Moves item `index` of the source into the target when it is movable; false, changing nothing, when not.
bool SingleMove(LineList& source, LineList& target, LineIndex index, ItemText text);

// Called before each item of a bulk move moves, with its index and the count the source started with.
using MoveProgress = std::function<void(LineIndex index, LineIndex count)>;

// Moves every file item of the source into the target, leaving the lists exactly as single moves of each
// item from the bottom up would, in time that grows with the lists' lengths alone.
void BulkMove(LineList& source, LineList& target, ItemText text, const MoveProgress& progress);

}  // namespace copier
