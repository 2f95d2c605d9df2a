// A file system of a test's own, for what only a second file system shows: a tmpfs mounted in a mount
// namespace that the test's process enters, so that no other process sees it and it is gone with that
// process, however the test ends. The programs the test starts share it. Tests run as root, which the
// mount needs.
#pragma once

#include <filesystem>

namespace copier::test {

class PrivateTmpfs {
 public:
  // Mounts it over the folder, which must exist; throws when that fails.
  explicit PrivateTmpfs(std::filesystem::path folder);
  PrivateTmpfs(const PrivateTmpfs&) = delete;
  PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;
  ~PrivateTmpfs();

 private:
  std::filesystem::path folder_;
};

}  // namespace copier::test
