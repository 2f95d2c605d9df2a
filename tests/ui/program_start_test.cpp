// copier started as its users start it, on the offscreen platform the tests run on.
#include <gtest/gtest.h>

#include <signal.h>

#include <QTest>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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

// Run where no window can be made (an X platform with no display): a window that opened, or a Qt started
// to open one, would end the program with an abort instead of the answer.
ProgramResult RunWithoutDisplay(const std::vector<std::string>& arguments,
                                const std::filesystem::path& folder) {
  std::vector<std::string> command = {"-u",       "DISPLAY", "-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb",
                                      COPIER_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram("/usr/bin/env", command, folder);
}

TEST(ProgramStart, HelpAndVersionAnswerOnTheTerminalAndABadCommandLineIsRefusedBeforeAnyWindow) {
  TempFolder temp;
  const std::string usage = "Использование:\n  copier [--program-folder ПАПКА]";
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out, err;
  } cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, "Папка программы (настройки, результаты, журнал ошибок): ", ""},
      {{"--program-folder", "elsewhere", "--help"},
       0,
       "журнал ошибок): " + temp.OsChild("elsewhere").string(),
       ""},
      {{"--version"}, 0, "copier 1.", ""},
      {{"-V"}, 0, "copier 1.", ""},
      {{"--bogus"}, 64, "", "copier: неизвестный параметр: --bogus\n\n" + usage},
      {{"-platform", "xcb"}, 64, "", "copier: неизвестный параметр: -platform"},
      {{"folder"}, 64, "", "copier: лишний аргумент: folder"},
      {{"--help", "--bogus"}, 64, "", "неизвестный параметр: --bogus"},
      {{"--program-folder"}, 64, "", "copier: параметру --program-folder нужно значение\n\n" + usage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const ProgramResult result = RunWithoutDisplay(c.arguments, temp.OsChild("."));
    EXPECT_EQ(result.status, c.status) << result.err;
    // What is asked for goes to standard output; a refusal and the usage with it to standard error.
    if (c.status == 0) {
      EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_EQ(result.out, "");
      EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
  }
}

}  // namespace
}  // namespace copier::test
