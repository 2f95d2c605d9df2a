#include "engine/operation_options.h"

#include <algorithm>

#include "common/formatting.h"
#include "common/paths.h"
#include "engine/transfer.h"
#include "platform/cp1251.h"

namespace copier {

namespace {

// A job-list line could not carry these in a folder's path, and no Windows name holds them.
bool HoldsForbiddenCharacter(std::string_view folder) {
  return std::any_of(folder.begin(), folder.end(),
                     [](char c) { return c == '"' || c == '<' || (c >= 1 && c < 32); });
}

// The separator goes into every target's name: a separator of folders would make the name a path.
bool IsNamePart(std::string_view text) {
  return !HoldsForbiddenCharacter(text) && text.find_first_of("\\/") == std::string_view::npos;
}

}  // namespace

OptionValues ParseOptionValues(const OperationOptions& options) {
  return {ParseInteger(options.ChunkSize), ParseDecimal(options.MinSizeMB), ParseDecimal(options.MaxSizeMB)};
}

std::int64_t UpdateInterval(const OperationOptions& options) {
  return ParseInteger(options.UpdateInterval);
}

std::string DriveRoot(std::string_view path) {
  if (IsDrivePath(path)) return std::string(path.substr(0, 3));
  return "/";
}

std::optional<std::string> ChunkSizeProblem(const OperationOptions& options) {
  if (IsUsableChunkSize(ParseInteger(options.ChunkSize))) return std::nullopt;
  return "Неверно указано количество байт для копирования: "_cp + options.ChunkSize;
}

std::optional<std::string> NumberSeparatorProblem(const OperationOptions& options) {
  if (!options.AddNumber || options.RemoveNumber || IsNamePart(options.NumberSeparator)) return std::nullopt;
  return "Недопустимый символ в разделителе номера: "_cp + options.NumberSeparator;
}

std::optional<std::string> OptionsProblem(const OperationOptions& options, std::string_view program_folder) {
  const std::string& source = options.SourceFolder;
  const std::string& destination = options.DestinationFolder;
  if (source.empty()) return "Выберите исходную папку:"_cp;
  if (destination.empty() && options.Mode != OperationMode::Delete) return "Выберите конечную папку:"_cp;
  for (const std::string* folder : {&source, &destination}) {
    if (HoldsForbiddenCharacter(*folder)) return "Недопустимый символ в имени папки: "_cp + *folder;
  }
  if (auto problem = NumberSeparatorProblem(options)) return problem;
  if (!IsFolder(BelowProgramFolder(program_folder, source))) {
    return "Неверно указана исходная папка: "_cp + source;
  }
  // Only the root is checked: the destination itself may be missing, and is created by the transfer.
  if (!destination.empty() && !IsFolder(DriveRoot(destination))) {
    return "Неверно указана конечная папка: "_cp + destination;
  }
  return ChunkSizeProblem(options);
}

}  // namespace copier
