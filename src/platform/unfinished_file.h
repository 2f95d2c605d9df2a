// A target file that no one sees under its name until it is complete: a power cut, a kill or a full disk
// leaves nothing that a later run could take for a finished copy, and an old file it replaces stays whole
// until the one rename that puts the new one in its place.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/file_system_ways.h"

namespace copier {

// Where the file system cannot hold an unnamed file, the file is written under a temporary name of
// temporary_names.h, which a scan never takes for a file of a job.
class UnfinishedFile {
 public:
  UnfinishedFile() = default;
  UnfinishedFile(const UnfinishedFile&) = delete;
  UnfinishedFile& operator=(const UnfinishedFile&) = delete;
  UnfinishedFile(UnfinishedFile&& other) noexcept;
  UnfinishedFile& operator=(UnfinishedFile&& other) noexcept;
  ~UnfinishedFile() { Discard(); }

  // A new, empty file in the folder that holds the path, for writing, and for reading back what was
  // written before it is named; the path's own name is not touched yet. Not open when the folder is
  // missing or refuses a new file. The way it will be named is that of its file system.
  static UnfinishedFile Create(PathBelow path, FileSystemWaysCache& ways);

  bool IsOpen() const { return data_.IsOpen(); }
  File& Data() { return data_; }
  // It has a temporary name in its folder, which a killed run would leave behind.
  bool HasTemporaryName() const { return !temporary_name_.empty(); }
  // Its folder, while it is open.
  const HeldFolder& Folder() const { return folder_; }

  // Closes the file and gives it its name. Without `replace` this fails when the name is taken, by
  // whatever (on a file system that can do no better, taken between a look and the rename); with it one
  // rename puts the file in place of what had the name. When the file cannot be closed or put in place
  // it is removed: false, and nothing of it is left.
  bool PutInPlace(bool replace);
  // Closes and removes the file; nothing of it is left.
  void Discard();

 private:
  bool NameTemporarily();
  // In place of what has the name.
  bool RenameTemporary();
  void RemoveTemporary();

  HeldFolder folder_;
  File data_;
  NamingWay way_ = NamingWay::kUnnamed;
  // Empty while the file is unnamed.
  std::string temporary_name_;
};

}  // namespace copier
