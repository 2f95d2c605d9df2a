// A delete removes a file only when it is a regular file that its owner may write, which takes a look at
// the file. The next files of its folder are looked at together with it, in as few system calls as the
// platform allows, and each look is used when its file's turn comes. A look serves for a tenth of a
// second at most and within one pass of one operation, so what a file has become since it was listed
// still decides, as a look of its own would.
#pragma once

#include <string>
#include <vector>

#include "job/job_list.h"
#include "platform/file_system.h"

namespace copier {

struct EngineState;

struct DeleteLooks {
  std::string SourceFolder;
  std::string Pass;
  LineIndex First = 0;  // the line of the first look
  double TakenAt = 0;   // on the engine's slice clock
  std::vector<PlaceBelow> Places;
};

// The look at the file of the line at CurrentLineIndex: one taken a moment ago, else one taken now with
// those of the file lines that follow it in its folder.
const PlaceBelow& LookBeforeDelete(EngineState& state);

}  // namespace copier
