// Where a copied or moved file goes: its path below the source folder rebuilt under the destination
// folder, or every file straight into it, with a sequence number added to or taken off the name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "engine/operation_options.h"

namespace copier {

// Puts the number of files done so far, zero-padded to NumberDigits, and NumberSeparator in front of the
// file name of a relative path ("\2010\img.jpg" after four files: "\2010\004_img.jpg").
std::string AddSequenceNumber(std::string_view relative_path, std::int32_t files_done,
                              const OperationOptions& options);

// Takes exactly NumberDigits digits and the separator off the front of the file name; any other name,
// and a name that is nothing but the number, is left as it is.
std::string RemoveSequenceNumber(std::string_view relative_path, const OperationOptions& options);

// The full target path of a file of the current block, with the options as they are now.
std::string BuildTargetPath(const EngineState& state, const OperationOptions& options,
                            std::string_view relative_path);

}  // namespace copier
