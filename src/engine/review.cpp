/*
 * Sorts a job list's file lines into priority, main and forbidden review lists by their verdicts,
 * then writes the user's edited lists back as verdicts. BuildReviewLists fills the lists.
 * ApplyReview turns membership in the edited priority and forbidden lists into each line's new
 * verdict. ExecuteUnchangedReview recomputes the totals and per-line sizes the transfer counts
 * against. Items are path, separator and size, so membership is tested by the path-plus-separator
 * prefix.
 */
#include "engine/review.h"

#include <algorithm>

#include "common/saturating.h"
#include "common/strings.h"
#include "job/job_list.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"

namespace copier {

namespace {

// Ending the prefix with the separator keeps "C:\a" from matching an item for "C:\ab".
constexpr std::string_view kItemSeparator = ": ";

bool IsForbiddenVerdict(std::string_view verdict) {
  return ContainsAny(verdict, {kVerdictForbidden, kVerdictOutOfRange});
}

// The items of a list in sorted order, so that finding an item that begins with a path costs a binary
// search rather than a walk over the list for every file of the job.
class SortedItems {
 public:
  // Holds views into the strings of `items`, so that list must outlive this object and stay
  // unchanged while it is used.
  explicit SortedItems(const LineList& items) : items_(items.begin(), items.end()) {
    std::sort(items_.begin(), items_.end());
  }

  bool HasPath(std::string_view path) const {
    const std::string prefix = std::string(path) + std::string(kItemSeparator);
    // Items beginning with the prefix form one sorted run that starts at the first item not less
    // than it, so checking that one item is enough.
    const auto first = std::lower_bound(items_.begin(), items_.end(), std::string_view(prefix));
    return first != items_.end() && first->starts_with(prefix);
  }

 private:
  std::vector<std::string_view> items_;
};

// An item in both lists keeps a priority or forbidden verdict, and becomes priority if it had
// none. An item in neither list loses either verdict. Example: a forbidden line that the user
// moved only to the priority list comes back as priority.
std::string NewVerdict(std::string_view verdict, bool priority, bool forbidden) {
  if (verdict == kVerdictPriority) {
    if (priority) return std::string(verdict);
    return forbidden ? std::string(kVerdictForbidden) : std::string();
  }
  if (IsForbiddenVerdict(verdict)) {
    // The exact forbidden or out-of-range word is kept while the item stays in the forbidden list.
    if (forbidden) return std::string(verdict);
    return priority ? std::string(kVerdictPriority) : std::string();
  }
  if (verdict.empty()) {
    if (priority) return std::string(kVerdictPriority);
    return forbidden ? std::string(kVerdictForbidden) : std::string();
  }
  return std::string(verdict);  // done or failed: whatever list its item went to
}

}  // namespace

// Source and destination lines go into all three lists as kSourceItem or kDestinationItem followed
// by the path, so every list shows the job's folders.
ReviewLists BuildReviewLists(const LineList& job_list) {
  ReviewLists lists;
  const auto add_to_all = [&lists](const std::string& item) {
    lists.Priority.push_back(item);
    lists.Main.push_back(item);
    lists.Forbidden.push_back(item);
  };
  for (const std::string& line : job_list) {
    if (IsSourceLine(line))
      add_to_all(std::string(kSourceItem) + GetAttribute(line, kSourceTag, kPathAttribute));
    if (IsDestinationLine(line)) {
      add_to_all(std::string(kDestinationItem) + GetAttribute(line, kDestinationTag, kPathAttribute));
    }
    if (!IsFileLine(line)) continue;
    // Example: path C:\a.txt with size 10 gives the item "C:\a.txt: 10".
    const std::string item = GetAttribute(line, kFileTag, kPathAttribute) + std::string(kItemSeparator) +
                             GetAttribute(line, kFileTag, kSizeAttribute);
    const std::string verdict = GetAttribute(line, kFileTag, kInfoAttribute);
    switch (ListOfVerdict(verdict)) {
      case ReviewList::Priority:
        lists.Priority.push_back(item);
        // A single priority file is enough to clear ExecuteMainList.
        lists.ExecuteMainList = false;
        break;
      case ReviewList::Main:
        lists.Main.push_back(item);
        break;
      case ReviewList::Forbidden:
        // The verdict is added after the size, but HasPath still matches because its prefix ends
        // at the separator.
        lists.Forbidden.push_back(item + " (" + verdict + ")");
        break;
      case ReviewList::None:
        break;
    }
  }
  return lists;
}

ReviewList ListOfVerdict(std::string_view verdict) {
  // Priority is tested first and by substring, so any verdict containing that word goes to the
  // priority list.
  if (verdict.find(kVerdictPriority) != std::string_view::npos) return ReviewList::Priority;
  if (EqualsAny(verdict, {kVerdictMain, kVerdictFailed, kVerdictDone})) return ReviewList::Main;
  if (IsForbiddenVerdict(verdict)) return ReviewList::Forbidden;
  return ReviewList::None;
}

std::array<ListTotal, 3> TotalsOfLists(const LineList& job_list) {
  std::array<ListTotal, 3> totals;
  for (const std::string& line : job_list) {
    if (!IsFileLine(line)) continue;
    const ReviewList list = ListOfVerdict(GetAttribute(line, kFileTag, kInfoAttribute));
    if (list == ReviewList::None) continue;
    // Totals are indexed by the ReviewList value, and None lines are skipped before indexing.
    ListTotal& total = totals[static_cast<std::size_t>(list)];
    total.Files += 1;
    // Bytes saturate rather than wrap when the sizes overflow.
    total.Bytes = SaturatingAdd(total.Bytes, SizeOfFileLine(line));
  }
  return totals;
}

bool ListHasPath(const LineList& items, std::string_view path) {
  const std::string prefix = std::string(path) + std::string(kItemSeparator);
  // A linear scan suits a single lookup in an unsorted list, where sorting first would cost more.
  return std::any_of(items.begin(), items.end(),
                     [&prefix](const std::string& item) { return item.starts_with(prefix); });
}

void ApplyReview(LineList& job_list, const ReviewLists& lists) {
  const SortedItems priority(lists.Priority);
  const SortedItems forbidden(lists.Forbidden);
  for (std::string& line : job_list) {
    if (!IsFileLine(line)) continue;
    const std::string path = GetAttribute(line, kFileTag, kPathAttribute);
    const std::string verdict = GetAttribute(line, kFileTag, kInfoAttribute);
    const std::string changed = NewVerdict(verdict, priority.HasPath(path), forbidden.HasPath(path));
    // Only a verdict that differs rewrites its line.
    if (changed != verdict) line = SetAttribute(line, kFileTag, kInfoAttribute, changed);
  }
}

void ExecuteReview(EngineState& state, const ReviewLists& lists) {
  ApplyReview(state.JobList, lists);
  ExecuteUnchangedReview(state);
}

void ExecuteUnchangedReview(EngineState& state) {
  OperationCounters& counters = state.Counters;
  // The totals restart from zero, so they count only the reviewed job.
  counters.FilesTotal = 0;
  counters.BytesTotal = 0;
  // LineSizes matches JobList line for line, with 0 for lines that are not files, so a size can be
  // looked up by line index.
  state.LineSizes.assign(state.JobList.size(), 0);
  for (std::size_t i = 0; i < state.JobList.size(); ++i) {
    if (!IsFileLine(state.JobList[i])) continue;
    state.LineSizes[i] = SizeOfFileLine(state.JobList[i]);
    counters.BytesTotal = SaturatingAdd(counters.BytesTotal, state.LineSizes[i]);
    counters.FilesTotal += 1;
  }
}

std::optional<std::string> SaveReviewedJob(EngineState& state, const ReviewLists& lists,
                                           std::string_view path) {
  // The review is applied before saving, so the job list holds the edited verdicts even when the
  // save fails.
  ApplyReview(state.JobList, lists);
  switch (SaveJobFile(state.JobList, path)) {
    case JobFileSaveResult::Saved:
      // The results of this run replace the file just saved, as the user named it: no number is put
      // in its name, which is for the dated name alone.
      state.Driver.ResultsFilePath = path;
      state.Driver.ResultsFileChosen = true;
      return std::nullopt;
    case JobFileSaveResult::CannotReadExisting:
      return "Невозможно прочитать файл: "_cp + std::string(path) +
             "\r\nФайл оставлен без изменений, задание в него не сохранено."_cp;
    case JobFileSaveResult::CannotWrite:
      return "Невозможно записать файл: "_cp + std::string(path) + "\r\nЗадание не сохранено."_cp;
  }
  // Reached only by a result outside the three cases.
  return std::nullopt;
}

void CancelReview(EngineState& state) {
  // Sends the run to its finish with every list emptied and the run state set to Cancel.
  state.Driver.Stage = OperationStage::Finish;
  state.JobList.clear();
  state.ErrorList.clear();
  state.Failures.clear();
  state.BridgedFiles.clear();
  state.Driver.RunState = RunStateValue::Cancel;
}

}  // namespace copier
