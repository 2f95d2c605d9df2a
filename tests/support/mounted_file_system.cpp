/*
 * Makes a file system of a chosen kind for one test, mounts it, and takes it down again in the
 * destructor. Mount checks for root, creates the mount point, then hands sshfs to MountShare and
 * every other kind to MountImage; either one records in mounted_ whether the folder became a mount
 * point, and writes the reason to why_not when it did not. Shell commands go through Run, which
 * uses RunProgram, and every path in them passes through Quoted first. Image kinds take their
 * size, tools and make command from RecipeOf. The share runs its own sshd and sshfs as
 * RunningProgram objects.
 */
#include "support/mounted_file_system.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace copier::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kMountWait = 15s;

// Wraps the path in single quotes for sh and turns each embedded quote into '\'' (close, escaped
// quote, reopen), so a'b becomes 'a'\''b'.
std::string Quoted(const fs::path& path) {
  std::string quoted = "'";
  for (const char c : path.string()) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The command's output, for a reason; `ok` tells whether it exited 0.
struct Shell {
  bool ok = false;
  std::string said;
};

// Runs the command under sh -c in the folder. The message is standard error when there is any,
// else standard output, with trailing newlines stripped and the command put in front, so a failure
// shows what was run.
Shell Run(const std::string& command, const fs::path& folder) {
  const ProgramResult result = RunProgram("/bin/sh", {"-c", command}, folder);
  std::string said = result.err.empty() ? result.out : result.err;
  while (!said.empty() && said.back() == '\n')
    said.pop_back();
  return {result.status == 0, command + ": " + said};
}

// Uses the shell's command -v, run from /, which also accepts an absolute path such as
// /usr/sbin/sshd. On failure it overwrites why_not with the missing tool.
bool Installed(const std::string& tool, std::string& why_not) {
  if (Run("command -v " + tool, "/").ok) return true;
  why_not = tool + " is not installed";
  return false;
}

// Mounted, as far as this process can tell: the folder lies on another device than its parent.
bool IsMountPoint(const fs::path& folder) {
  // If either stat fails, the folder counts as not mounted. Only st_dev is compared.
  struct stat own {
  }, parent{};
  return stat(folder.c_str(), &own) == 0 && stat(folder.parent_path().c_str(), &parent) == 0 &&
         own.st_dev != parent.st_dev;
}

// Polls every 20 ms until ready() is true or kMountWait (15 s) has passed. Ready is always checked
// before the deadline, so a condition met just at the deadline still counts.
template <typename Ready>
bool WaitFor(Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + kMountWait;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Port and address are put into network byte order. Port 0 lets bind pick a port.
sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A port that nothing listens on now; the server started on it next is the only user in practice.
int FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  int port = -1;
  // Binding to port 0 makes the kernel choose an unused port, and getsockname reads back which
  // one. If either call fails, the result is -1, which MountShare reports as no free port.
  if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(probe);
  return port;
}

// True once a TCP connect to the loopback port succeeds, that is, once something accepts on it.
// Each call opens and closes its own socket.
bool Listening(int port) {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(port);
  const bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return connected;
}

// Reads the whole file as text. A file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// size is what truncate makes the image, and tools are the programs that must all be installed
// before anything is made.
struct ImageRecipe {
  const char* size;
  std::vector<const char*> tools;
  // The commands that make the image file IMG into a file system.
  const char* make;
};

// sshfs has no image. It falls through to an empty recipe, and Mount never sends that kind here.
ImageRecipe RecipeOf(FileSystemKind kind) {
  switch (kind) {
    case FileSystemKind::kNtfs:
      return {"64M", {"mkntfs", "ntfs-3g"}, "mkntfs -F -f -q IMG"};
    case FileSystemKind::kExfat:
      return {"64M", {"mkfs.exfat", "mount.exfat-fuse", "losetup"}, "mkfs.exfat IMG"};
    case FileSystemKind::kBtrfs:
      return {"128M", {"mkfs.btrfs"}, "mkfs.btrfs -q IMG"};
    case FileSystemKind::kXfs:
      // The smallest xfs its tools still make.
      return {"300M", {"mkfs.xfs"}, "mkfs.xfs -q -m reflink=1 IMG"};
    case FileSystemKind::kSshfs:
      break;
  }
  return {};
}

// Replaces the first IMG in the command with the quoted image path. Each of the four make commands
// holds exactly one.
std::string WithImage(std::string command, const std::string& image) {
  const auto at = command.find("IMG");
  return command.replace(at, 3, image);
}

}  // namespace

// The rows follow the enum's order, so the kind's value indexes its row. A new kind needs a row at
// the matching place.
const FileSystemTraits& TraitsOf(FileSystemKind kind) {
  static const FileSystemTraits kTraits[] = {
      {"ntfs", true, false, false, true, false, true},    // ntfs-3g keeps them as named streams
      {"exfat", true, true, false, false, false, true},   // keeps none
      {"btrfs", false, false, true, true, false, false},  // as ext4 keeps them
      {"xfs", false, false, true, true, false, false},    // as ext4 keeps them
      {"sshfs", false, false, true, false, true, true},   // sftp carries none
  };
  return kTraits[static_cast<int>(kind)];
}

void PrintTo(FileSystemKind kind, std::ostream* out) {
  *out << TraitsOf(kind).name;
}

// Every kind, in the enum's order.
std::vector<FileSystemKind> AllFileSystemKinds() {
  return {FileSystemKind::kNtfs, FileSystemKind::kExfat, FileSystemKind::kBtrfs, FileSystemKind::kXfs,
          FileSystemKind::kSshfs};
}

// The object exists before mounting starts. On failure the unique_ptr is dropped, and its
// destructor stops an sshd already started and detaches a loop device already attached.
std::unique_ptr<MountedFileSystem> MountedFileSystem::Mount(FileSystemKind kind, const fs::path& work,
                                                            const fs::path& mount_point,
                                                            std::string& why_not) {
  if (geteuid() != 0) {
    why_not = "mounting a file system needs root";
    return nullptr;
  }
  std::unique_ptr<MountedFileSystem> mounted(new MountedFileSystem(kind, mount_point));
  fs::create_directories(mount_point);
  const bool ok =
      kind == FileSystemKind::kSshfs ? mounted->MountShare(work, why_not) : mounted->MountImage(work, why_not);
  if (!ok) return nullptr;
  return mounted;
}

bool MountedFileSystem::MountImage(const fs::path& work, std::string& why_not) {
  const ImageRecipe recipe = RecipeOf(kind_);
  for (const char* tool : recipe.tools) {
    if (!Installed(tool, why_not)) return false;
  }
  const std::string image = Quoted(work / (std::string(Traits().name) + ".img"));
  const std::string mount_point = Quoted(mount_point_);
  // truncate makes the image at the recipe's size, then the make command formats it. Only standard
  // output is discarded, so formatting errors still reach the message.
  Shell made = Run(std::string("truncate -s ") + recipe.size + " " + image + " && " +
                       WithImage(recipe.make, image) + " >/dev/null",
                   work);
  if (!made.ok) {
    why_not = made.said;
    return false;
  }
  std::string mount;
  if (kind_ == FileSystemKind::kNtfs) {
    // As a desktop mounts a Windows drive: names Windows could not open are refused.
    mount = "ntfs-3g -o windows_names " + image + " " + mount_point;
  } else if (kind_ == FileSystemKind::kExfat) {
    // exfat-fuse wants a block device, not an image file.
    const ProgramResult attached = RunProgram("/bin/sh", {"-c", "losetup -f --show " + image}, work);
    if (attached.status != 0) {
      why_not = "losetup: " + attached.err;
      return false;
    }
    // losetup --show prints the device it chose; keeping the first line drops the newline. Storing
    // it here lets the destructor detach it even when the mount below fails.
    loop_device_ = attached.out.substr(0, attached.out.find('\n'));
    mount = "mount.exfat-fuse " + Quoted(loop_device_) + " " + mount_point;
  } else {
    // mount's own loop option attaches a device itself, so loop_device_ stays empty for btrfs and
    // xfs.
    mount = "mount -o loop " + image + " " + mount_point;
  }
  const Shell mounted = Run(mount, work);
  // The mount needs both a zero exit and a changed device. If the command succeeded but the folder
  // is no mount point, why_not still gets the command's output.
  mounted_ = mounted.ok && IsMountPoint(mount_point_);
  if (!mounted_) why_not = mounted.said;
  return mounted_;
}

bool MountedFileSystem::MountShare(const fs::path& work, std::string& why_not) {
  for (const char* tool : {"ssh-keygen", "sshfs", "/usr/sbin/sshd"}) {
    if (!Installed(tool, why_not)) return false;
  }
  const fs::path keys = work / "ssh";
  server_folder_ = work / "served";
  fs::create_directories(keys);
  fs::create_directories(server_folder_);
  // The folder sshd insists on for its unprivileged child, as its service makes it.
  fs::create_directories("/run/sshd");
  // Empty passphrases keep both key files usable without prompting. authorized_keys is the user's
  // public key, so only that key can log in.
  const Shell made_keys = Run("ssh-keygen -q -t ed25519 -N '' -f host_key && ssh-keygen -q -t ed25519 -N '' "
                              "-f user_key && cp user_key.pub authorized_keys",
                              keys);
  const int port = FreePort();
  if (!made_keys.ok || port < 0) {
    why_not = made_keys.ok ? "no free port on the loopback" : made_keys.said;
    return false;
  }
  // -D together with PidFile none keeps sshd in the foreground with no pid file, so server_ holds
  // the server process itself. internal-sftp serves files from within sshd.
  std::ofstream(keys / "sshd_config") << "Port " << port << "\nListenAddress 127.0.0.1\n"
                                      << "HostKey " << (keys / "host_key").string() << "\n"
                                      << "AuthorizedKeysFile " << (keys / "authorized_keys").string() << "\n"
                                      << "PermitRootLogin prohibit-password\nPasswordAuthentication no\n"
                                      << "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\n"
                                      << "PidFile none\nSubsystem sftp internal-sftp\n";
  const fs::path server_log = keys / "sshd.log";
  // -E sends sshd's log to a file, so the failure messages below can quote it.
  server_ = std::make_unique<RunningProgram>(
      "/usr/sbin/sshd",
      std::vector<std::string>{"-D", "-f", (keys / "sshd_config").string(), "-E", server_log.string()}, keys);
  if (!WaitFor([port] { return Listening(port); })) {
    why_not = "sshd did not listen: " + ReadText(server_log);
    return false;
  }
  const std::string options = "port=" + std::to_string(port) + ",IdentityFile=" + (keys / "user_key").string() +
                              ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes";
  // exec replaces the shell with sshfs, so signals sent to client_ reach sshfs itself, and -f
  // keeps it in the foreground. Host-key checks are off because the host key is new on every run,
  // and BatchMode stops any prompt.
  client_ = std::make_unique<RunningProgram>(
      "/bin/sh",
      std::vector<std::string>{"-c", "exec sshfs -f -o " + options + " root@127.0.0.1:" + Quoted(server_folder_) +
                                          " " + Quoted(mount_point_)},
      keys);
  // The sshfs client's own output is not read here; the failure message quotes only the server's
  // log.
  mounted_ = WaitFor([this] { return IsMountPoint(mount_point_); });
  if (!mounted_) why_not = "sshfs did not mount: " + ReadText(server_log);
  return mounted_;
}

// SIGKILL ends sshfs without unmounting, so the mount stays and mounted_ stays true. Wait reaps
// the process and sets its pid to -1, so client_'s destructor does not signal it again.
void MountedFileSystem::KillClient() {
  if (client_ == nullptr) return;
  client_->Signal(SIGKILL);
  client_->Wait();
}

MountedFileSystem::~MountedFileSystem() {
  // Lazily: a share whose client is dead, or a folder a failed test left open, is let go all the same.
  if (mounted_) Run("umount " + Quoted(mount_point_) + " || umount -l " + Quoted(mount_point_), "/");
  // A FUSE file system's own process ends as its mount goes; the image's loop device is not needed then.
  if (!loop_device_.empty()) {
    // Runs losetup -d every 20 ms for up to 15 s until it exits 0. After that the device is left
    // attached.
    WaitFor([this] { return Run("losetup -d " + Quoted(loop_device_), "/").ok; });
  }
  // Client first, then server, both after the unmount. Each RunningProgram's destructor kills and
  // reaps a process that is still running.
  client_.reset();
  server_.reset();
}

}  // namespace copier::test
