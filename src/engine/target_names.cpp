#include "engine/target_names.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "common/formatting.h"
#include "common/paths.h"
#include "job/questions.h"
#include "platform/name_escape.h"

namespace copier {

namespace {

// A held text as its characters, an escape being one, and where each of them starts; the text's end
// follows the last.
struct Characters {
  std::u32string values;
  std::vector<std::size_t> starts;
};

Characters CharactersOf(std::string_view held) {
  Characters characters;
  std::size_t at = 0;
  while (at < held.size()) {
    const HeldCharacter c = CharacterAt(held, at);
    characters.values.push_back(c.value);
    characters.starts.push_back(at);
    at += c.length;
  }
  characters.starts.push_back(at);
  return characters;
}

bool IsDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

// The length in bytes of the leading number and separator that RemoveSequenceNumber takes off, or 0.
// Both are found among the name's characters, so that a separator such as "x" or "&" is never taken
// for a part of an escape.
std::size_t SequenceNumberLength(std::string_view name, const OperationOptions& options) {
  const std::u32string separator = CharactersOf(options.NumberSeparator).values;
  if (separator.empty()) return 0;
  const Characters characters = CharactersOf(name);
  const std::size_t found = characters.values.find(separator);
  if (found == std::u32string::npos) return 0;
  if (static_cast<std::int64_t>(found) != ParseInteger(options.NumberDigits)) return 0;
  if (!std::all_of(characters.values.begin(), characters.values.begin() + static_cast<std::ptrdiff_t>(found),
                   IsDigit)) {
    return 0;
  }
  return characters.starts[found + separator.size()];
}

}  // namespace

std::string AddSequenceNumber(std::string_view relative_path, std::int32_t files_done,
                              const OperationOptions& options) {
  const std::size_t last_separator = relative_path.rfind('\\');
  const std::size_t name_start = last_separator == std::string_view::npos ? 0 : last_separator + 1;
  const std::string numbered = std::string(relative_path.substr(0, name_start)) +
                               ZeroPaddedByText(files_done, options.NumberDigits) + options.NumberSeparator;
  return JoinedHeld(numbered, relative_path.substr(name_start));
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
  return NormalisePath(state.Questions, state.ProgramFolder, target);
}

}  // namespace copier
