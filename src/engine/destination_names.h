// Names a destination cannot take as the source spells them: a Windows drive refuses some characters and
// names outright and folds letter case, so that "readme.txt" and "README.TXT" of one folder become one
// file there. The file fails with a reason that says so, rather than the system's bare "Invalid argument",
// and never takes the place of the other file's copy.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "platform/file_system.h"

namespace copier {

// Where the destination folds letter case: why the entry found under the target's name is not the
// target's own but another file's, whose name there differs in case. Nothing when the name there is the
// target's own, or where case is not folded.
std::optional<std::string> CaseCollision(EngineState& state, PathBelow target);

// Why the target could not be made or named, taken right after the failed call: a name the drive refuses,
// one taken by a name that differs only in case, or else the system's reason. `refused_part` is the part of
// the target's path below the destination that the failed call made: its folders, or the target itself.
std::string TargetFailureReason(EngineState& state, PathBelow target, std::string_view refused_part);

}  // namespace copier
