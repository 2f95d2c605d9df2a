#include "engine/target_names.h"

#include <algorithm>
#include <cstddef>

#include "common/formatting.h"
#include "common/paths.h"
#include "job/questions.h"

namespace copier {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The length of the leading number and separator that RemoveSequenceNumber takes off, or 0.
std::size_t SequenceNumberLength(std::string_view name, const OperationOptions& options) {
  const std::string_view separator = options.NumberSeparator;
  if (separator.empty()) return 0;
  const std::size_t found = name.find(separator);
  if (found == std::string_view::npos) return 0;
  if (static_cast<std::int64_t>(found) != ParseInteger(options.NumberDigits)) return 0;
  if (!std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(found), IsDigit)) return 0;
  return found + separator.size();
}

}  // namespace

std::string AddSequenceNumber(std::string_view relative_path, std::int32_t files_done,
                              const OperationOptions& options) {
  const std::size_t last_separator = relative_path.rfind('\\');
  const std::size_t name_start = last_separator == std::string_view::npos ? 0 : last_separator + 1;
  std::string numbered(relative_path);
  numbered.insert(name_start, ZeroPaddedByText(files_done, options.NumberDigits) + options.NumberSeparator);
  return numbered;
}

std::string RemoveSequenceNumber(std::string_view relative_path, const OperationOptions& options) {
  const std::string name = FileNamePart(relative_path);
  const std::size_t number_length = SequenceNumberLength(name, options);
  // A name made only of a number would leave "folder\", which normalisation turns into the folder itself
  // as the target; such a file keeps its number.
  if (number_length == 0 || number_length == name.size()) return std::string(relative_path);
  return FolderPart(relative_path) + "\\" + name.substr(number_length);
}

std::string BuildTargetPath(const EngineState& state, const OperationOptions& options,
                            std::string_view relative_path) {
  std::string path(relative_path);
  if (options.RemoveNumber) {
    path = RemoveSequenceNumber(relative_path, options);
  } else if (options.AddNumber) {
    path = AddSequenceNumber(relative_path, state.Counters.FilesDone, options);
  }
  const std::string& destination = state.Driver.CurrentDestinationFolder;
  // A drive-root source folder is named "C:" here; normalisation drops that colon from the target.
  const std::string target = options.FlattenToDestination
                                 ? destination + "\\" + FileNamePart(path)
                                 : destination + "\\" + FileNamePart(state.Driver.CurrentSourceFolder) + path;
  return NormalisePath(state.Questions, target);
}

}  // namespace copier
