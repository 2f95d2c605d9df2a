#include "support/private_mount.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace copier::test {

namespace {

[[noreturn]] void Refused(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Once per process: its own copy of the mounts, none of whose changes reach the rest of the system.
void EnterPrivateMounts() {
  static bool entered = false;
  if (entered) return;
  if (unshare(CLONE_NEWNS) != 0) Refused("unshare(CLONE_NEWNS)");
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) Refused("mount --make-rprivate /");
  entered = true;
}

}  // namespace

PrivateTmpfs::PrivateTmpfs(std::filesystem::path folder) : folder_(std::move(folder)) {
  EnterPrivateMounts();
  if (mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=256m") != 0)
    Refused("mount tmpfs " + folder_.string());
}

PrivateTmpfs::~PrivateTmpfs() {
  umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace copier::test
