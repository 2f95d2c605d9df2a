// Two running copies of the program saving the same new file: the rename of the first is slowed, and the
// second tries meanwhile. A save that reported success must not be lost or replaced by a torn file.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "common/text_file.h"
#include "support/fault_injection.h"
#include "support/temp_folder.h"

namespace copier {
namespace {

using namespace std::chrono_literals;
using test::FaultInjection;
using test::Faults;
using test::TempFolder;

pid_t SaveInChild(const LineList& lines, const std::string& path) {
  const pid_t child = fork();
  if (child == 0) _exit(SaveTextFile(lines, path) ? 0 : 1);
  return child;
}

bool Succeeded(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SaveRace, ASaveThatReportedSuccessIsNeverLost) {
  TempFolder temp;
  const std::string path = temp.Child("job.txt");
  const LineList first(2000, std::string(40, 'a'));
  const LineList second(3000, std::string(40, 'b'));
  const FaultInjection faults(Faults({temp.OsChild("job.txt")}).DelayRename(300ms));

  const pid_t writer_a = SaveInChild(first, path);
  // The second writer starts while the first one's rename is held back.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (faults.Fired().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  ASSERT_FALSE(faults.Fired().empty()) << "the first rename was not slowed, so the test proves nothing";
  const pid_t writer_b = SaveInChild(second, path);
  const bool a_saved = Succeeded(writer_a);
  const bool b_saved = Succeeded(writer_b);

  LineList saved;
  ASSERT_TRUE(LoadTextFile(saved, path));
  EXPECT_TRUE((a_saved && saved == first) || (b_saved && saved == second))
      << "a: " << a_saved << ", b: " << b_saved << ", lines on disk: " << saved.size();
  EXPECT_TRUE(a_saved && b_saved) << "the second writer waits for the first";
  EXPECT_FALSE(std::filesystem::exists(temp.OsChild("job.txt.~tmp")));
}

}  // namespace
}  // namespace copier
