#include "engine/log_event.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/formatting.h"
#include "common/paths.h"
#include "engine/operation_log.h"
#include "engine/progress.h"
#include "job/tag_line.h"

namespace copier {

namespace {

constexpr std::array<std::string_view, 13> kCategoryTexts = {
    "Создание папок:"_cpv,
    "Создание пустых папок:"_cpv,
    "Не созданы папки:"_cpv,
    "Удаление пустых папок:"_cpv,
    "Не удалены папки:"_cpv,
    "Такие файлы уже существуют:"_cpv,
    "Невозможно открыть файлы:"_cpv,
    "Невозможно создать файлы:"_cpv,
    "По запросу пользователя в первую очередь обработаны файлы:"_cpv,
    "Обработаны файлы:"_cpv,
    "По запросу пользователя удален необработанный файл:"_cpv,
    "Не удалены файлы:"_cpv,
    "Не обработаны файлы из-за их повреждений:"_cpv,
};

// In the order in which the error selector offers them.
constexpr std::array kErrorCategories = {
    LogCategory::FoldersNotCreated, LogCategory::FoldersNotRemoved, LogCategory::FilesExist,
    LogCategory::FilesNotOpened,    LogCategory::FilesNotCreated,   LogCategory::FilesNotDeleted,
    LogCategory::DamagedFiles,
};

bool IsErrorCategory(LogCategory category) {
  return std::ranges::find(kErrorCategories, category) != kErrorCategories.end();
}

bool IsFolderCategory(LogCategory category) {
  return category <= LogCategory::FoldersNotRemoved;
}

bool ContainsCategoryText(std::string_view line) {
  return std::ranges::any_of(
      kCategoryTexts, [line](std::string_view text) { return line.find(text) != std::string_view::npos; });
}

// An error-list line starts with this, followed by the error text.
std::string ErrorPrefix(std::string_view category_text) {
  return std::string(category_text) + " ";
}

// The header of the group the log ends in: the line below the nearest blank line above the last line,
// when it holds a category text.
std::optional<LineIndex> CurrentHeader(const OperationLog& log) {
  const LineIndex opening = log.GroupOpening();
  if (opening < 0) return std::nullopt;
  const LineIndex header = opening + 1;
  if (!ContainsCategoryText(log.Lines()[static_cast<std::size_t>(header)])) return std::nullopt;
  return header;
}

bool RepeatsLastEntry(const OperationLog& log, LineIndex header, std::string_view entry) {
  const LineIndex last = log.LastEntryLine();
  if (last <= header) return false;
  return std::string_view(log.Lines()[static_cast<std::size_t>(last)]).substr(kEntryIndent.size()) == entry;
}

// The folder of the current file relative to its source folder, from the nearest folder line above it;
// empty for the source folder itself and when there is no such line.
std::string FolderAboveCurrentLine(const EngineState& state) {
  const auto last = static_cast<LineIndex>(state.JobList.size()) - 1;
  const LineIndex start = std::min(state.Driver.CurrentLineIndex - 1, last);
  // Finding nothing answers the start itself, whose line then yields no path; below line 0 there is no
  // line to read at all.
  const LineIndex found = FindLineBackward(LineKind::Folder, state.JobList, start);
  if (found < 0) return {};
  return GetAttribute(state.JobList[static_cast<std::size_t>(found)], kFolderTag, kPathAttribute);
}

struct EventTexts {
  std::string entry;  // shown in the log
  std::string error;  // kept in the error list
};

EventTexts ComposeTexts(const EngineState& state, LogCategory category, std::string_view finish_folder) {
  const std::string& source = state.Transfer.CurrentSourcePath;
  if (category == LogCategory::DamagedFiles) {
    std::string text = DamagedFileText(state);
    return {text, text};
  }
  if (!IsFolderCategory(category)) return {FileNamePart(source), source};
  if (state.Driver.Stage == OperationStage::Finish)
    return {std::string(finish_folder), std::string(finish_folder)};
  // The log shows the folder relative to the source folder, the error list the full target folder.
  const bool target_side = category <= LogCategory::FoldersNotCreated;
  EventTexts texts{FolderAboveCurrentLine(state),
                   FolderPart(target_side ? state.Transfer.CurrentTargetPath : source)};
  if (texts.entry.empty()) texts.entry = texts.error;
  return texts;
}

bool InBytes(std::int64_t bytes) {
  return SizeInUnits(bytes).unit == "байт"_cpv;
}

// Beside a size shown in a larger unit: "(1572864 байт)".
std::string ExactBytes(std::int64_t bytes) {
  std::string text = "(";
  text += std::to_string(bytes);
  text += " байт)"_cpv;
  return text;
}

// The error list's text of a damaged file describes its progress; the note names the file or folder itself.
void RecordEvent(EngineState& state, WindowOperations& ops, LogCategory category, const EventTexts& texts,
                 std::string_view failed_path, std::string_view folder, std::string_view reason) {
  const std::string_view category_text = CategoryText(category);
  const std::optional<LineIndex> header = CurrentHeader(state.Log);
  const bool opens_group = !header || state.Log.Lines()[static_cast<std::size_t>(*header)].find(
                                          category_text) == std::string::npos;
  if (opens_group) {
    AppendToLog(state, ops, "");
    AppendToLog(state, ops, category_text);
  }
  if (opens_group || !RepeatsLastEntry(state.Log, *header, texts.entry)) {
    AppendToLog(state, ops, std::string(kEntryIndent) + texts.entry);
  }
  if (!IsErrorCategory(category)) return;
  state.ErrorList.push_back(ErrorPrefix(category_text) + texts.error);
  state.Failures.push_back(
      {category_text, std::string(failed_path), std::string(folder), std::string(reason)});
}

}  // namespace

std::string_view CategoryText(LogCategory category) {
  return kCategoryTexts[static_cast<std::size_t>(category)];
}

void LogEvent(EngineState& state, WindowOperations& ops, LogCategory category, std::string_view finish_folder,
              std::string_view reason) {
  const EventTexts texts = ComposeTexts(state, category, finish_folder);
  // A failure is noted by what failed below the source folder: during the transfer the file, also when
  // it was its target's folder that could not be made; at the finish the source's folder.
  const bool finish_folder_event = IsFolderCategory(category) && state.Driver.Stage == OperationStage::Finish;
  const std::string& failed_path = finish_folder_event ? texts.error : state.Transfer.CurrentSourcePath;
  RecordEvent(state, ops, category, texts, failed_path, state.Driver.CurrentSourceFolder, reason);
}

void LogFolderNotCreated(EngineState& state, WindowOperations& ops, std::string_view target_folder,
                         std::string_view source_folder, std::string_view reason) {
  const std::string target(target_folder);
  RecordEvent(state, ops, LogCategory::FoldersNotCreated, {target, target}, source_folder,
              state.Driver.CurrentSourceFolder, reason);
}

void LogFileEvent(EngineState& state, WindowOperations& ops, LogCategory category, std::string_view path,
                  std::string_view folder, std::string_view reason) {
  RecordEvent(state, ops, category, {FileNamePart(path), std::string(path)}, path, folder, reason);
}

void LogFolderNotListed(EngineState& state, WindowOperations& ops, std::string_view folder,
                        std::string_view reason) {
  RecordEvent(state, ops, LogCategory::FilesNotOpened, {std::string(folder), std::string(folder)}, folder,
              state.Driver.CurrentSourceFolder, reason);
}

void LogNote(EngineState& state, WindowOperations& ops, std::string_view text) {
  AppendToLog(state, ops, "");
  AppendToLog(state, ops, text);
}

std::string DamagedFileText(const EngineState& state) {
  const std::int64_t read = state.Counters.FileBytesDone;
  const std::int64_t size = FileSizeAt(state.LineSizes, state.Driver.CurrentLineIndex);
  // Pieces are joined as text: a file name is never read as a format, so a "%" in it stays as it is.
  std::string text = FileNamePart(state.Transfer.CurrentSourcePath);
  text += ": обработано "_cpv;
  text += SizeAndUnit(read);
  text += " ";
  if (!InBytes(read)) {
    text += ExactBytes(read);
    text += " ";
  }
  text += "из "_cpv;
  text += SizeAndUnit(size);
  if (!InBytes(size)) {
    text += " ";
    text += ExactBytes(size);
  }
  return text;
}

std::vector<std::string_view> CategoriesWithErrors(const LineList& error_list) {
  std::vector<std::string_view> categories;
  for (const LogCategory category : kErrorCategories) {
    const std::string prefix = ErrorPrefix(CategoryText(category));
    const bool has_errors = std::ranges::any_of(
        error_list, [&prefix](const std::string& line) { return line.find(prefix) != std::string::npos; });
    if (has_errors) categories.push_back(CategoryText(category));
  }
  return categories;
}

LineList ErrorsOfCategory(const LineList& error_list, std::string_view category_text) {
  if (category_text.empty()) return {};
  const std::string prefix = ErrorPrefix(category_text);
  LineList errors;
  for (const std::string& line : error_list) {
    if (line.find(prefix) != std::string::npos) errors.push_back(line.substr(prefix.size()));
  }
  return errors;
}

}  // namespace copier
