// The review of a job before its transfer: the job's files in three lists (handled first, the main list,
// left out), which the user may rearrange, and the one place where the outcome of the review reaches the
// job list. The review window and the terminal front end both go through here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_file.h"
#include "engine/engine_state.h"
#include "platform/cp1251.h"

namespace copier {

// Each list opens every block with these two header items, followed by the block's folders.
inline constexpr std::string_view kSourceItem = "Исходная папка: "_cpv;
inline constexpr std::string_view kDestinationItem = "Конечная папка: "_cpv;

struct ReviewLists {
  LineList Priority;   // files handled first
  LineList Main;       // files handled in the main pass, and those already done or failed
  LineList Forbidden;  // files left out: forbidden, or out of the size range
  // Whether the main list is executed: so at first unless a file is to be handled first.
  bool ExecuteMainList = true;
};

enum class ReviewList { Priority, Main, Forbidden, None };

// The list a file's verdict puts it in.
ReviewList ListOfVerdict(std::string_view verdict);

// The files of each list and their recorded sizes, indexed by ReviewList.
struct ListTotal {
  int Files = 0;
  std::int64_t Bytes = 0;
};
std::array<ListTotal, 3> TotalsOfLists(const LineList& job_list);

// The three lists of a job list: every block's two header items in each list, then each file as an item
// "path: size" in the list its verdict names ("path: size (verdict)" in the forbidden list).
ReviewLists BuildReviewLists(const LineList& job_list);

// Whether an item of the list begins with the path and ": ", which is how an item names its file.
bool ListHasPath(const LineList& items, std::string_view path);

// Writes the lists back into the verdicts of the job list. Files done or failed keep their verdict.
void ApplyReview(LineList& job_list, const ReviewLists& lists);

// The user executes: the verdicts follow the lists, every line gets its recorded size, and the totals are
// counted anew over every file line.
void ExecuteReview(EngineState& state, const ReviewLists& lists);
// The same where nobody could have changed the lists: the verdicts stand as the job list holds them.
void ExecuteUnchangedReview(EngineState& state);
// The user cancels: the job is dropped and the operation goes straight to its finish.
void CancelReview(EngineState& state);

// The user saves the job as the lists show it into a job file at the path, which the results of the run
// then replace. What the user is to be told when the file was not written (the results then keep the
// name they had); nothing when it was.
std::optional<std::string> SaveReviewedJob(EngineState& state, const ReviewLists& lists,
                                           std::string_view path);

}  // namespace copier
