// The closing list of what went wrong, on standard error, for a user to act on: each failed file or
// folder once, with its path relative to its block's source folder, the category and the reason, the files
// whose unreadable parts hold zeros, and the results file that retries the failures.
#pragma once

#include <string>

#include "engine/engine_state.h"
#include "engine/operation_options.h"

namespace copier::cli {

// UTF-8 lines; empty when nothing failed and nothing was bridged. The results file is named when one was
// written (`results_path` not empty).
std::string FailureListText(const EngineState& state, OperationMode mode, const std::string& results_path);

}  // namespace copier::cli
