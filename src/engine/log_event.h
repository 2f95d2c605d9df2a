// The events of an operation: each is logged under one of thirteen categories, grouped in the log under
// category headers, and the failures are also kept in the error list for the error selector.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_state.h"
#include "engine/window_ops.h"

namespace copier {

// Folder categories come first (up to FoldersNotRemoved), then file categories.
enum class LogCategory {
  FoldersCreated,         // a missing target folder made for a file
  EmptyFoldersCreated,    // at the finish
  FoldersNotCreated,      // error
  EmptyFoldersRemoved,    // at the finish
  FoldersNotRemoved,      // error
  FilesExist,             // error: the target exists and replacing is off
  FilesNotOpened,         // error: the source
  FilesNotCreated,        // error: the target
  PriorityFilesDone,      // completed in the priority pass
  FilesDone,              // completed in the main pass
  UnfinishedFileDeleted,  // the partly written target, after a cancel
  FilesNotDeleted,        // error
  DamagedFiles,           // error: a read error ended the file
};

// The header of the category, and the prefix of its error-list lines.
std::string_view CategoryText(LogCategory category);

// Records one event. The finish folder names the folder for the folder categories while the operation
// finishes (stage 10); other callers pass an empty text. A failure keeps its reason in `Failures`.
void LogEvent(EngineState& state, WindowOperations& ops, LogCategory category, std::string_view finish_folder,
              std::string_view reason = {});

// An event of a file other than the current one, by its source path and its block's source folder: a
// source deleted once its copy was on the disk.
void LogFileEvent(EngineState& state, WindowOperations& ops, LogCategory category, std::string_view path,
                  std::string_view folder, std::string_view reason = {});

// A target folder the finish could not make for a folder of the source, which the failure is noted by.
void LogFolderNotCreated(EngineState& state, WindowOperations& ops, std::string_view target_folder,
                         std::string_view source_folder, std::string_view reason);

// A folder the scan could not list, with its full path: its files are missing from the job, so it counts
// as a failure, under the files that cannot be opened.
void LogFolderNotListed(EngineState& state, WindowOperations& ops, std::string_view folder,
                        std::string_view reason);

// A line of its own outside the categories, for what is neither a file's nor a folder's event: the event
// after it opens its category's group anew.
void LogNote(EngineState& state, WindowOperations& ops, std::string_view text);

// How much of the current, damaged file was read: "a.txt: обработано 500 байт из 800 байт".
std::string DamagedFileText(const EngineState& state);

// The texts of the error categories, in the error selector's order, that have a line in the error list.
std::vector<std::string_view> CategoriesWithErrors(const LineList& error_list);
// The error texts of one category, in the list's order; nothing for an empty category text.
LineList ErrorsOfCategory(const LineList& error_list, std::string_view category_text);

}  // namespace copier
