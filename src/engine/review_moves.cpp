#include "engine/review_moves.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/strings.h"
#include "engine/review.h"
#include "platform/cp1251.h"

namespace copier {

namespace {

std::string& At(LineList& items, LineIndex index) {
  return items[static_cast<std::size_t>(index)];
}

const std::string& At(const LineList& items, LineIndex index) {
  return items[static_cast<std::size_t>(index)];
}

// The item is cut before the earliest verdict opening it holds.
std::string MovedText(std::string item, ItemText text) {
  if (text == ItemText::DropVerdict) {
    const std::size_t cut =
        std::min(item.find(" (файл запрещен"_cpv), item.find(" (размер файла вне диапазона"_cpv));
    if (cut != std::string::npos) item.resize(cut);
  }
  return item;
}

// For each index, the last index at or above it whose item holds the header text; -1 where none does.
std::vector<LineIndex> HeadersAbove(const LineList& items, std::string_view header) {
  std::vector<LineIndex> above(items.size());
  LineIndex last = -1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].find(header) != std::string::npos) last = static_cast<LineIndex>(i);
    above[i] = last;
  }
  return above;
}

// The last target item holding a header item's text. Such a text holds a header text itself, so only a
// header item can hold it; header items never move and moved items never hold one, so the answer is the
// same target item for the whole bulk move and each text is looked for once.
class HeaderAnchors {
 public:
  explicit HeaderAnchors(const LineList& target) : target_(target) {
    for (LineIndex i = 0; i < std::ssize(target); ++i) {
      if (IsHeaderItem(At(target, i))) headers_.push_back(i);
    }
  }

  // The anchor's index in the target as it stood at the start, or nothing when no item holds the text.
  std::optional<LineIndex> Last(std::string_view header) {
    const auto [found, inserted] = anchors_.try_emplace(header);
    if (inserted) {
      const auto holder = std::find_if(headers_.rbegin(), headers_.rend(), [&](LineIndex i) {
        return At(target_, i).find(header) != std::string::npos;
      });
      if (holder != headers_.rend()) found->second = *holder;
    }
    return found->second;
  }

 private:
  const LineList& target_;
  std::vector<LineIndex> headers_;
  std::unordered_map<std::string_view, std::optional<LineIndex>> anchors_;
};

// The target with each group of moved items right after its anchor and the rest at the end.
LineList Merged(LineList& target, std::vector<std::vector<std::string>>& after,
                std::vector<std::string>& at_end) {
  LineList merged;
  for (std::size_t i = 0; i < target.size(); ++i) {
    merged.push_back(std::move(target[i]));
    // Each later move of the same group went in front of the earlier ones.
    std::move(after[i].rbegin(), after[i].rend(), std::back_inserter(merged));
  }
  std::move(at_end.begin(), at_end.end(), std::back_inserter(merged));
  return merged;
}

void EraseMoved(LineList& source, const std::vector<bool>& moved) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (moved[i]) continue;
    if (kept != i) source[kept] = std::move(source[i]);
    ++kept;
  }
  source.resize(kept);
}

}  // namespace

bool IsHeaderItem(std::string_view item) {
  return ContainsAny(item, {kSourceItem, kDestinationItem});
}

LineIndex MoveInsertPosition(const LineList& source, const LineList& target, LineIndex index) {
  const LineIndex s = FindLineBackward(kSourceItem, source, index);
  const LineIndex d = FindLineBackward(kDestinationItem, source, index);
  const LineIndex last = std::ssize(target) - 1;
  return std::max(FindLineBackward(At(source, s), target, last),
                  FindLineBackward(At(source, d), target, last));
}

bool IsMovable(const LineList& source, LineIndex index) {
  return index >= 0 && index < std::ssize(source) && !IsHeaderItem(At(source, index));
}

bool SingleMove(LineList& source, LineList& target, LineIndex index, ItemText text) {
  if (!IsMovable(source, index)) return false;
  const LineIndex position = MoveInsertPosition(source, target, index) + 1;
  target.insert(target.begin() + position, MovedText(At(source, index), text));
  source.erase(source.begin() + index);
  return true;
}

// Single moves from the bottom up would search both lists again for every item. Yet an item with both
// header items above it always lands right after the same target item, its anchor, or at the target's
// end: the items are gathered per anchor and the target is rebuilt once. Items above their block's
// headers, which only a hostile job file gives, are moved one by one as before.
void BulkMove(LineList& source, LineList& target, ItemText text, const MoveProgress& progress) {
  const LineIndex count = std::ssize(source);
  const std::vector<LineIndex> source_header = HeadersAbove(source, kSourceItem);
  const std::vector<LineIndex> destination_header = HeadersAbove(source, kDestinationItem);
  HeaderAnchors anchors(target);
  std::vector<std::vector<std::string>> after(target.size());
  std::vector<std::string> at_end;
  std::vector<bool> moved(source.size(), false);

  LineIndex i = count - 1;
  for (; i >= 0; --i) {
    const auto at = static_cast<std::size_t>(i);
    if (IsHeaderItem(source[at])) continue;
    if (source_header[at] < 0 || destination_header[at] < 0) break;
    if (progress) progress(i, count);
    const std::optional<LineIndex> a = anchors.Last(At(source, source_header[at]));
    const std::optional<LineIndex> b = anchors.Last(At(source, destination_header[at]));
    std::string item = MovedText(std::move(source[at]), text);
    if (a && b) {
      after[static_cast<std::size_t>(std::max(*a, *b))].push_back(std::move(item));
    } else {
      at_end.push_back(std::move(item));
    }
    moved[at] = true;
  }
  target = Merged(target, after, at_end);
  EraseMoved(source, moved);

  for (; i >= 0; --i) {
    if (IsHeaderItem(At(source, i))) continue;
    if (progress) progress(i, count);
    SingleMove(source, target, i, text);
  }
}

}  // namespace copier
