#include "cli/failure_list.h"

#include <unordered_set>

#include "cli/shown_path.h"
#include "engine/transfer.h"
#include "platform/cp1251.h"

namespace copier::cli {

namespace {

// Relative to the block's folder: a copy of a large tree holds many files of the same name.
std::string ShownBelow(const std::string& path, const std::string& folder) {
  return ShownPaths(PathBelowFolder(path, folder).value_or(path));
}

std::string WithoutColon(std::string_view category) {
  if (category.ends_with(':')) category.remove_suffix(1);
  return Utf8FromCp1251(category);
}

std::string Ranges(const std::vector<ByteRange>& ranges) {
  std::string text;
  for (const ByteRange& range : ranges) {
    if (!text.empty()) text += ", ";
    text += std::to_string(range.Start) + "–" + std::to_string(range.End - 1);
  }
  return text;
}

std::string ModeOption(OperationMode mode) {
  switch (mode) {
    case OperationMode::Copy:
      return "--copy";
    case OperationMode::Move:
      // A file whose source stayed beside its copy is marked failed: its copy is then taken as identical
      // (after its bytes are compared) and its source deleted.
      return "--move --skip-identical";
    case OperationMode::Delete:
      return "--delete";
  }
  return "--copy";
}

}  // namespace

std::string FailureListText(const EngineState& state, OperationMode mode, const std::string& results_path) {
  std::string text;
  if (!state.Failures.empty()) text += "\nНе удалось:\n";
  // A file that failed in the priority pass fails again in the main pass: it is listed once.
  std::unordered_set<std::string> listed;
  for (const FailureNote& failure : state.Failures) {
    std::string line =
        "   " + ShownBelow(failure.Path, failure.Folder) + " — " + WithoutColon(failure.Category);
    if (!failure.Reason.empty()) line += ": " + Utf8FromCp1251(failure.Reason);
    line += "\n";
    if (listed.insert(line).second) text += line;
  }
  if (!state.BridgedFiles.empty()) text += "\nНечитаемые места заполнены нулями (байты):\n";
  for (const BridgedFile& file : state.BridgedFiles)
    text += "   " + ShownBelow(file.Path, file.Folder) + " — " + Ranges(file.ZeroFilled) + "\n";
  if (!state.Failures.empty() && !results_path.empty()) {
    text += "\nРезультаты записаны в " + ShownPaths(results_path) +
            "\nПовторить неудавшиеся: copier-cli --job '" + ShownPaths(results_path) + "' " +
            ModeOption(mode) + " --no-rescan\n";
  }
  return text;
}

}  // namespace copier::cli
