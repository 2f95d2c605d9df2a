/*
 * Checks the program's fault log: where its file lies, that a fault is not written again while the
 * last entry already holds it, and that a log another process holds is left as it is.
 * LogProgramFault returns true only when it added an entry, so each expectation says whether a
 * line was written.
 */
#include "common/fault_log.h"

#include <gtest/gtest.h>
#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include "common/text_file.h"
#include "platform/cp1251.h"
#include "support/temp_folder.h"

namespace copier {
namespace {

using test::TempFolder;

TEST(FaultLog, LivesInTheProgramFolder) {
  EXPECT_EQ(ProgramErrorLogPath("/opt/Программа"_cpv), "/opt/Программа\\Ошибки программы.txt"_cp);
}

TEST(FaultLog, AFaultRepeatedInARowIsWrittenOnce) {
  TempFolder temp;
  const std::string log = temp.Child("faults.txt");
  const std::string stage5 = "procedure TForm1.Timer1Timer: Ошибка на этапе 5"_cp;
  const std::string stage1 = "procedure TForm1.Timer1Timer: Ошибка на этапе 1"_cp;
  const std::string stage10 = "procedure TForm1.Timer1Timer: Ошибка на этапе 10"_cp;
  EXPECT_TRUE(LogProgramFault(log, stage5));
  EXPECT_FALSE(LogProgramFault(log, stage5));
  EXPECT_TRUE(LogProgramFault(log, stage10));
  // Contained in the last entry without being all of it still counts as logged.
  EXPECT_FALSE(LogProgramFault(log, stage1));
  // Only the last entry is compared: stage5 is logged again because stage10 now stands last, which
  // makes three lines in all.
  EXPECT_TRUE(LogProgramFault(log, stage5));
  LineList lines;
  ASSERT_TRUE(LoadTextFile(lines, log));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with(stage5 + " ("));
  // 22 is one space, two parentheses and a 19-character time.
  EXPECT_EQ(lines[0].size(), stage5.size() + 22) << "a space and the time in parentheses";
  EXPECT_TRUE(lines[1].starts_with(stage10 + " ("));
}

TEST(FaultLog, ALogThatCannotBeReadIsNotOverwritten) {
  TempFolder temp;
  temp.WriteFile("faults.txt", "earlier fault\r\n");
  const int holder = open(temp.OsChild("faults.txt").c_str(), O_RDONLY);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);  // as a writer of another running copy holds it
  // The log could not be read first, so nothing is appended and the call reports false.
  EXPECT_FALSE(LogProgramFault(temp.Child("faults.txt"), "new fault"));
  close(holder);
  EXPECT_EQ(temp.ReadFile("faults.txt"), "earlier fault\r\n");
}

}  // namespace
}  // namespace copier
