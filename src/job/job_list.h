// The job list: tag lines that describe one operation in blocks, each opened by a source line and its
// destination line, followed by folder and file lines. Job files and results files hold the same lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_file.h"
#include "platform/cp1251.h"

namespace copier {

// An index into a job list; signed, because the searches answer -1 or the count for "none".
using LineIndex = std::ptrdiff_t;

// The recorded size of every job-list line: the file's size for a file line, 0 for any other.
using LineSizeList = std::vector<std::int64_t>;

// Tag names, and the texts that open the tag of a line of each kind: "<" and the tag name, compared
// exactly.
inline constexpr std::string_view kSourceTag = "Исходная_папка"_cpv;
inline constexpr std::string_view kDestinationTag = "Конечная_папка"_cpv;
inline constexpr std::string_view kFolderTag = "Папка"_cpv;
inline constexpr std::string_view kFileTag = "Файл"_cpv;
inline constexpr std::string_view kQuestionTag = "Вопрос"_cpv;
inline constexpr std::string_view kSourceLineMark = "<Исходная_папка"_cpv;
inline constexpr std::string_view kDestinationLineMark = "<Конечная_папка"_cpv;
inline constexpr std::string_view kFolderLineMark = "<Папка"_cpv;
inline constexpr std::string_view kFileLineMark = "<Файл"_cpv;
inline constexpr std::string_view kQuestionLineMark = "<Вопрос"_cpv;

inline constexpr std::string_view kPathAttribute = "путь"_cpv;
inline constexpr std::string_view kSizeAttribute = "размер"_cpv;
inline constexpr std::string_view kInfoAttribute = "инфо"_cpv;

// File verdicts, held in a file line's "инфо".
inline constexpr std::string_view kVerdictMain = "";
inline constexpr std::string_view kVerdictPriority = "файл в первую очередь"_cpv;
inline constexpr std::string_view kVerdictForbidden = "файл запрещен"_cpv;
// The out-of-range verdict carries its bounds after these words.
inline constexpr std::string_view kVerdictOutOfRange = "размер файла вне диапазона"_cpv;
inline constexpr std::string_view kVerdictDone = "+";
inline constexpr std::string_view kVerdictFailed = "-";
// Stands in memory for the verdict of a line that is no file line, so that no verdict test matches it;
// never written into a line.
inline constexpr std::string_view kNotAFile = "<Не файл!>"_cpv;

enum class LineKind { None, Source, Destination, Folder, File, Question };

// A line is of the kind of its own tag: the first of the five openings in it. What follows, a path that
// holds a placeholder such as "<Папка с фото>" included, never makes it of a second kind. A line that
// holds none is of no kind and is carried along untouched.
LineKind KindOfLine(std::string_view line);

inline bool IsSourceLine(std::string_view line) {
  return KindOfLine(line) == LineKind::Source;
}
inline bool IsDestinationLine(std::string_view line) {
  return KindOfLine(line) == LineKind::Destination;
}
inline bool IsFolderLine(std::string_view line) {
  return KindOfLine(line) == LineKind::Folder;
}
inline bool IsFileLine(std::string_view line) {
  return KindOfLine(line) == LineKind::File;
}
inline bool IsQuestionLine(std::string_view line) {
  return KindOfLine(line) == LineKind::Question;
}

// The written forms of the lines.
std::string SourceLine(std::string_view path);
std::string DestinationLine(std::string_view path);
std::string FolderLine(std::string_view relative_path);
std::string FileLine(std::string_view relative_path, std::string_view size_text, std::string_view info);
// "1 байт", "2 байта", "1022 байта", "5000000000 байт".
std::string SizeText(std::int64_t bytes);

// The first index from `start` on whose line contains `text`, or the list's count when none does.
LineIndex FindLineForward(std::string_view text, const LineList& lines, LineIndex start);
// The last index from `start` down whose line contains `text`, or `start` itself when none does.
LineIndex FindLineBackward(std::string_view text, const LineList& lines, LineIndex start);
// The same searches for a line of a kind.
LineIndex FindLineForward(LineKind kind, const LineList& lines, LineIndex start);
LineIndex FindLineBackward(LineKind kind, const LineList& lines, LineIndex start);

// The size recorded in a file line's "размер", read in full 64 bits; 0 without " байт" or digits.
std::int64_t SizeOfFileLine(std::string_view line);

// Turns a job file written in UTF-8 into the Windows-1251 lines every job list holds: one that starts with
// a byte-order mark, or that is well-formed UTF-8 holding a multi-byte sequence (which Russian text in
// Windows-1251 practically never is). Any other file is left as it is.
void DecodeJobFileLines(LineList& lines);

// Merges the job list into the lines of a job file: blocks the file already holds gain only the folder
// and file lines they lack, at their end; other lines are appended; trailing header lines are dropped.
void MergeIntoJobFile(const LineList& job_list, LineList& target);

enum class JobFileSaveResult { Saved, CannotReadExisting, CannotWrite };

// Saves the job list into a job file, merging it into the file's lines when the file exists. An existing
// file that cannot be read is left alone rather than replaced by the job list.
JobFileSaveResult SaveJobFile(const LineList& job_list, std::string_view path);

}  // namespace copier
