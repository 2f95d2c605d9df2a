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

// Splits text into lines as it is read, block by block, so that a large file is never held twice, as
// one text and as lines. A CR at the end of one block may be the first half of a CR LF.
class LineSplitter {
 public:
  explicit LineSplitter(LineList& lines) : lines_(lines) {}

  void Feed(std::string_view block) {
    if (after_cr_ && !block.empty() && block.front() == '\n') block.remove_prefix(1);
    after_cr_ = false;
    while (!block.empty()) {
      const std::size_t end = block.find_first_of("\r\n");
      if (end == std::string_view::npos) {
        current_ += block;
        return;
      }
      current_ += block.substr(0, end);
      lines_.push_back(std::move(current_));
      current_.clear();
      const bool cr = block[end] == '\r';
      block.remove_prefix(end + 1);
      if (cr && block.empty()) after_cr_ = true;
      if (cr && !block.empty() && block.front() == '\n') block.remove_prefix(1);
    }
  }

  // Text after the last line break forms a last line; a break at the very end adds none.
  void Finish() {
    if (!current_.empty()) lines_.push_back(std::move(current_));
  }

 private:
  LineList& lines_;
  std::string current_;
  bool after_cr_ = false;
};

// Writes the lines, each followed by CR LF, in blocks of kTextBlockSize bytes, without joining them into
// one text first.
class BlockWriter {
 public:
  explicit BlockWriter(File& file) : file_(file) { block_.reserve(kTextBlockSize); }

  bool Add(std::string_view text) {
    while (!text.empty()) {
      const std::size_t room = kTextBlockSize - block_.size();
      block_ += text.substr(0, room);
      text.remove_prefix(std::min(room, text.size()));
      if (block_.size() == kTextBlockSize && !Flush()) return false;
    }
    return true;
  }

  bool Flush() {
    const bool written =
        file_.Write(std::span(block_.data(), block_.size())) == static_cast<std::int64_t>(block_.size());
    block_.clear();
    return written;
  }

 private:
  File& file_;
  std::string block_;
};

bool WriteWhole(File& file, const LineList& lines) {
  BlockWriter writer(file);
  for (const std::string& line : lines) {
    if (!writer.Add(line) || !writer.Add("\r\n")) return false;
  }
  return writer.Flush();
}

// The new content goes to a file beside the target, which takes the target's place only when it is complete.
// The file is made new under a name no other save uses, so whatever already lies at a temporary name (a
// leftover, or a link planted to another file) is never written through.
std::string SavingPath(std::string_view path) {
  return std::string(path) + ".~tmp" + std::to_string(RandomBelow(1000000000));
}

bool SaveThroughNewFile(const LineList& lines, std::string_view path, bool replace) {
  File held_target;
  File saving;
  std::string saving_path;
  for (int attempt = 0; attempt < kFileAttemptLimit && !saving.IsOpen(); ++attempt) {
    const auto target = AttributesOf(path);
    if (target && !replace) return false;
    // The target is held while the new content is written, so readers and other writers wait for it; a
    // read-only target cannot be replaced, just as it could not be overwritten.
    if (target) held_target = File::HoldExclusive(path);
    if (!target || (held_target.IsOpen() && (*target & kAttributeReadOnly) == 0)) {
      saving_path = SavingPath(path);
      saving = File::CreateNew(saving_path);
    }
    if (!saving.IsOpen()) {
      held_target.Close();
      WaitBeforeNextAttempt();
    }
  }
  if (!saving.IsOpen()) return false;
  // The new file is put in place while it is still held: released before the rename, it could be taken
  // and emptied by another writer, and this save would report success for content that never arrived.
  const bool saved = WriteWhole(saving, lines) && saving.Flush() &&
                     (replace ? RenameFile(saving_path, path) : RenameToNewName(saving_path, path));
  // Made new by this save and still held, the file at the saving path is this save's own.
  if (!saved) DeleteFile(saving_path);
  return saved;
}

}  // namespace

bool LoadTextFile(LineList& lines, std::string_view path) {
  if (!IsFile(path)) return false;
  File file;
  for (int attempt = 0; attempt < kFileAttemptLimit && !file.IsOpen(); ++attempt) {
    file = File::OpenSharedForReading(path);
    if (!file.IsOpen()) WaitBeforeNextAttempt();
  }
  if (!file.IsOpen()) return false;
  LineList read;
  LineSplitter splitter(read);
  std::vector<char> block(kTextBlockSize);
  // A read error ends the reading; what was read so far is the content.
  for (std::int64_t count; (count = file.Read(block)) > 0;) {
    splitter.Feed(std::string_view(block.data(), static_cast<std::size_t>(count)));
  }
  splitter.Finish();
  lines = std::move(read);
  return true;
}

bool SaveTextFile(const LineList& lines, std::string_view path) {
  return SaveThroughNewFile(lines, path, true);
}

bool SaveNewTextFile(const LineList& lines, std::string_view path) {
  return SaveThroughNewFile(lines, path, false);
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
