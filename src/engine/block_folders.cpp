#include "engine/block_folders.h"

#include "common/paths.h"
#include "job/job_list.h"
#include "job/tag_line.h"
#include "platform/cp1251.h"

namespace copier {

namespace {

// On this system "\" separates only the relative parts the engine writes itself; in a folder that is
// resolved to a POSIX path it is part of a name, and turned into "/" at the system call it would name
// another folder than the checks saw.
bool HoldsBackslash(const std::string& folder) {
  return !IsDrivePath(folder) && folder.find('\\') != std::string::npos;
}

bool IsRoot(const NamedFolder& folder) {
  return folder.Exists() && folder.Identity() == NamedFolder::Open("/").Identity();
}

}  // namespace

BlockFolders BlockFolders::Open(const LineList& job_list, const QuestionList& questions,
                                std::string_view program_folder) {
  BlockFolders folders;
  folders.program_folder_ = program_folder;
  for (const std::string& line : job_list) {
    const LineKind kind = KindOfLine(line);
    if (kind == LineKind::Source) {
      folders.blocks_.push_back(
          {NormalisePath(questions, program_folder, GetAttribute(line, kSourceTag, kPathAttribute)), "", {}});
    } else if (folders.blocks_.empty()) {
      continue;
    } else if (kind == LineKind::Destination) {
      folders.blocks_.back().destination =
          NormalisePath(questions, program_folder, GetAttribute(line, kDestinationTag, kPathAttribute));
    } else if (kind == LineKind::File) {
      Block& block = folders.blocks_.back();
      block.done = block.done.value_or(true) && GetAttribute(line, kFileTag, kInfoAttribute) == kVerdictDone;
    }
  }
  for (const Block& block : folders.blocks_) {
    folders.Of(block.source);
    folders.Of(block.destination);
  }
  return folders;
}

std::optional<std::string> BlockFolders::Problem(OperationMode mode) {
  for (const Block& block : blocks_) {
    // A folder that is not there, as on a disk not mounted, is refused as the window's field refuses it:
    // scanned, it would give an empty job that reports success. Only a block whose every file is done,
    // as a finished move's results run again, has nothing to do there.
    const bool there = IsFolder(BelowProgramFolder(program_folder_, block.source));
    if (HoldsBackslash(block.source) || (!there && !block.done.value_or(false))) {
      return "Неверно указана исходная папка: "_cp + block.source;
    }
    // A move or delete of the root would empty the whole system, which rm refuses as well.
    if (mode != OperationMode::Copy && IsRoot(Of(block.source))) {
      return "Неверно указана исходная папка: "_cp + block.source;
    }
    if (mode == OperationMode::Delete || block.destination.empty()) continue;
    const NamedFolder& source = Of(block.source);
    const NamedFolder& destination = Of(block.destination);
    // A copy into its own source, as cp refuses it, would take the copies for new source files.
    if (HoldsBackslash(block.destination) || destination.NamesNonFolder() || destination.LiesWithin(source)) {
      return "Неверно указана конечная папка: "_cp + block.destination;
    }
  }
  return std::nullopt;
}

NamedFolder& BlockFolders::Of(const std::string& folder) {
  if (folder.empty()) return none_;
  auto found = folders_.find(folder);
  if (found == folders_.end()) {
    found = folders_.emplace(folder, NamedFolder::Open(BelowProgramFolder(program_folder_, folder))).first;
  }
  return found->second;
}

}  // namespace copier
