// A real file system of a kind users write to, made and mounted for one test below its temporary folder
// and removed with it: NTFS through ntfs-3g as a desktop mounts a Windows drive (Windows names only),
// exFAT through exfat-fuse, btrfs and xfs (with reflinks) on loop images, and an sshfs share served by a
// loopback sshd of its own. A machine that cannot make or mount one says why, and the test that needed it
// is reported as not run there, never as passed.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace copier::test {

enum class FileSystemKind { kNtfs, kExfat, kBtrfs, kXfs, kSshfs };

// What a kind of file system does with what a copy brings.
struct FileSystemTraits {
  const char* name;
  bool refuses_windows_names;  // \ : * ? " < > | and names such as CON
  bool folds_case;             // "a.txt" and "A.TXT" are one name
  bool keeps_modes;            // permission bits, owners
  bool keeps_attributes;       // the user's extended attributes
  bool is_share;               // reached over the network, and can go away
  bool is_fuse;                // its sync of the whole file system proves nothing of a file's data
};

const FileSystemTraits& TraitsOf(FileSystemKind kind);
// For GoogleTest's names of the cases: the kind's name.
void PrintTo(FileSystemKind kind, std::ostream* out);
std::vector<FileSystemKind> AllFileSystemKinds();

class MountedFileSystem {
 public:
  // Made and mounted at `mount_point`, a new empty folder; the image, keys and configuration go into
  // `work`. Nothing when the machine cannot, with the reason in `why_not`.
  static std::unique_ptr<MountedFileSystem> Mount(FileSystemKind kind, const std::filesystem::path& work,
                                                  const std::filesystem::path& mount_point,
                                                  std::string& why_not);
  MountedFileSystem(const MountedFileSystem&) = delete;
  MountedFileSystem& operator=(const MountedFileSystem&) = delete;
  // Unmounted, its processes stopped, its loop device given back.
  ~MountedFileSystem();

  const FileSystemTraits& Traits() const { return TraitsOf(kind_); }
  // The folder that the share serves, on this machine's own disk: what the server holds, seen without
  // the share, also after it went away. Empty for a file system that is no share.
  const std::filesystem::path& ServerFolder() const { return server_folder_; }
  // The share goes away as when its client dies (the sshfs process killed): every call on it then fails.
  void KillClient();

 private:
  MountedFileSystem(FileSystemKind kind, std::filesystem::path mount_point)
      : kind_(kind), mount_point_(std::move(mount_point)) {}
  bool MountImage(const std::filesystem::path& work, std::string& why_not);
  bool MountShare(const std::filesystem::path& work, std::string& why_not);

  FileSystemKind kind_;
  std::filesystem::path mount_point_;
  bool mounted_ = false;
  std::string loop_device_;  // one attached here, detached at the end
  std::filesystem::path server_folder_;
  std::unique_ptr<RunningProgram> server_;
  std::unique_ptr<RunningProgram> client_;
};

}  // namespace copier::test
