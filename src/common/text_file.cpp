#include "common/text_file.h"

#include <algorithm>
#include <span>

#include "common/paths.h"
#include "platform/file_system.h"
#include "platform/system.h"

namespace copier {

namespace {

void WaitBeforeNextAttempt() {
  SleepMilliseconds(RandomBelow(10));
}

LineList SplitLines(std::string_view text) {
  LineList lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    const bool crlf = text.substr(end, 2) == "\r\n";
    start = end + (crlf ? 2 : 1);
  }
  return lines;
}

std::string JoinLines(const LineList& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

bool WriteWhole(File& file, std::string_view text) {
  for (std::size_t at = 0; at < text.size(); at += kTextBlockSize) {
    const std::string_view piece = text.substr(at, kTextBlockSize);
    if (file.Write(std::span(piece.data(), piece.size())) != static_cast<std::int64_t>(piece.size())) {
      return false;
    }
  }
  return true;
}

// The new content goes to a file beside the target, which replaces the target only when it is complete.
std::string SavingPath(std::string_view path) {
  return std::string(path) + ".~tmp";
}

}  // namespace

bool LoadTextFile(LineList& lines, std::string_view path) {
  if (!IsFile(path)) return false;
  File file;
  for (int attempt = 0; attempt < kFileAttemptLimit && !file.IsOpen(); ++attempt) {
    file = File::OpenForReading(path);
    if (!file.IsOpen()) WaitBeforeNextAttempt();
  }
  if (!file.IsOpen()) return false;
  std::string text;
  std::vector<char> block(kTextBlockSize);
  // A read error ends the reading; what was read so far is the content.
  for (std::int64_t count; (count = file.Read(block)) > 0;) {
    text.append(block.data(), static_cast<std::size_t>(count));
  }
  lines = SplitLines(text);
  return true;
}

bool SaveTextFile(const LineList& lines, std::string_view path) {
  const std::string saving_path = SavingPath(path);
  File held_target;
  File saving;
  for (int attempt = 0; attempt < kFileAttemptLimit && !saving.IsOpen(); ++attempt) {
    // The target is held while the new content is written, so readers and other writers wait for it; a
    // read-only target cannot be replaced, just as it could not be overwritten.
    const auto target = AttributesOf(path);
    if (target) held_target = File::HoldExclusive(path);
    if (!target || (held_target.IsOpen() && (*target & kAttributeReadOnly) == 0)) {
      saving = File::CreateExclusive(saving_path);
    }
    if (!saving.IsOpen()) {
      held_target.Close();
      WaitBeforeNextAttempt();
    }
  }
  if (!saving.IsOpen()) return false;
  // The new file is put in place while it is still held: released before the rename, it could be taken
  // and emptied by another writer, and this save would report success for content that never arrived.
  const bool saved = WriteWhole(saving, JoinLines(lines)) && saving.Flush() && RenameFile(saving_path, path);
  // Still held, the file at the saving path is this save's own, never another writer's.
  if (!saved) DeleteFile(saving_path);
  return saved;
}

std::string GetLineAt(const LineList& lines, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return {};
  return lines[static_cast<std::size_t>(index)];
}

std::int32_t FindKeyLine(const LineList& lines, std::string_view key) {
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (lines[i].find(key) != std::string::npos) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::string GetKeyValue(const LineList& lines, std::string_view key, std::string_view default_value) {
  const std::int32_t index = FindKeyLine(lines, key);
  if (index < 0) return std::string(default_value);
  const std::string& line = lines[static_cast<std::size_t>(index)];
  return line.substr(line.find(key) + key.size());
}

std::string KeyValueLine(const LineList& lines, std::string_view key, std::string_view default_value) {
  return std::string(key) + GetKeyValue(lines, key, default_value);
}

void SetKeyValue(LineList& lines, std::string_view key, std::string_view value) {
  const std::int32_t index = FindKeyLine(lines, key);
  std::string line = std::string(key) + std::string(value);
  if (index < 0) {
    lines.push_back(std::move(line));
  } else {
    lines[static_cast<std::size_t>(index)] = std::move(line);
  }
}

}  // namespace copier
