// Where the system refuses a submission ring (an old kernel, a sandbox that forbids it), the entries of
// a folder are listed and looked at one by one, with the same results. The refusal is made real: a child process
// forbids itself the call that sets a ring up, and proves that the call now fails.
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/file_system.h"
#include "support/temp_folder.h"

namespace copier {
namespace {

using test::TempFolder;

bool ForbidRings() {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

using Listing = std::vector<std::tuple<std::string, std::int64_t, FileAttributes>>;

// Enough entries in one folder for the ring to be worth its while.
constexpr int kFiles = 40;

std::string FileName(int i) {
  return "f" + std::to_string(i) + ".txt";
}

// A new thread gets a ring of its own, so the thread that lists has never had one.
Listing ListInNewThread(const std::string& tree) {
  Listing listing;
  std::thread([&] {
    for (const std::string& folder : {tree, tree + "\\sub"}) {
      if (const auto entries = ListFolder(folder, "*")) {
        for (const FolderEntry& entry : *entries)
          listing.emplace_back(entry.name, entry.size, entry.attributes);
      }
    }
  }).join();
  return listing;
}

TEST(WithoutRing, FoldersAreListedAndLookedAtAlike) {
  TempFolder temp;
  temp.MakeFolder("tree\\sub");
  for (int i = 0; i < kFiles; ++i)
    temp.WriteFile("tree\\sub\\" + FileName(i), std::string(static_cast<std::size_t>(i), 'x'));
  temp.WriteFile("tree\\sub\\ro.txt", "1");
  temp.WriteFile("tree\\top.bin", std::string(70000, 'x'));
  std::filesystem::permissions(temp.OsChild("tree\\sub\\ro.txt"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  std::filesystem::create_symlink("sub", temp.OsChild("tree\\link"));
  const std::string tree = temp.Child("tree");
  const Listing with_ring = ListInNewThread(tree);
  ASSERT_EQ(with_ring.size(), 3u + (kFiles + 1));

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Otherwise the test would pass with the ring at work, proving nothing.
    const bool refused = ForbidRings() && syscall(__NR_io_uring_setup, 8, nullptr) == -1 && errno == ENOSYS;
    _exit(!refused ? 2 : ListInNewThread(tree) == with_ring ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "the ring was not refused";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the listing without a ring differs";
}

}  // namespace
}  // namespace copier
