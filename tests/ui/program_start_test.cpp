// copier started as its users start it, on the offscreen platform the tests run on.
#include <gtest/gtest.h>

#include <signal.h>

#include <QTest>
#include <chrono>
#include <thread>

#include "common/text_file.h"
#include "platform/cp1251.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace copier::test {
namespace {

TEST(ProgramStart, TheWindowStartsWithTheSettingsOfTheNamedFolderAndRunsUntilClosed) {
  TempFolder temp;
  temp.MakeFolder("program");
  // A folder named relative to the folder the program starts in.
  RunningProgram program(COPIER_PATH, {"--program-folder", "program"}, temp.OsChild("."));
  LineList settings;
  const auto loaded = [&] {
    return LoadTextFile(settings, temp.Child("program\\Программа.ini"_cpv)) && settings.size() == 17;
  };
  EXPECT_TRUE(QTest::qWaitFor(loaded, 30000)) << "no settings file written at the start";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // some ticks of the window's timer
  // A termination request (as at logout) closes the window as its close box does; it used to kill the
  // program on the spot, whatever it was doing.
  program.Signal(SIGTERM);
  const ProgramResult result = program.Wait();
  EXPECT_EQ(result.signal, 0) << result.err;
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
}

TEST(ProgramStart, ABadProgramFolderOptionIsRefusedBeforeAnyWindow) {
  TempFolder temp;
  const ProgramResult result = RunProgram(COPIER_PATH, {"--program-folder"}, temp.OsChild("."));
  EXPECT_EQ(result.status, 64);
  EXPECT_NE(result.err.find("параметру --program-folder нужно значение"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace copier::test
