// copier: the windowed program. Starts the main window with the review and read-error windows, and runs
// until the main window closes or the program is asked to stop.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "platform/file_system.h"
#include "platform/stop_requests.h"
#include "platform/system.h"
#include "ui/Unit1.h"
#include "ui/author_window.h"
#include "ui/qt_russian.h"
#include "ui/tooltip_pause.h"

namespace {

constexpr int kBadUsage = 64;
constexpr int kToolTipHidePause = 1000000;
// Requests to stop are looked at this often, also while a modal window holds the tick timer.
constexpr int kStopRequestPollMilliseconds = 50;
// The third request to stop ends the program at once, whatever it is doing.
constexpr int kRequestsThatEndAtOnce = 3;

int BadUsage(std::string_view error) {
  std::fprintf(stderr, "copier: %.*s\n\n%s", static_cast<int>(error.size()), error.data(),
               copier::app::UsageText().c_str());
  return kBadUsage;
}

// The folder differs between a program run from the build tree and an installed one, so the help says
// where this run keeps its files.
std::string ProgramFolderText(const std::string& program_folder) {
  return "\nПапка программы (настройки, результаты, журнал ошибок): " +
         copier::OsPath(program_folder).value_or(std::string()) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace copier;
  // The settings, the fault log and the results files go to the program's folder, or to the one named.
  ProgramFolderChoice program = TakeProgramFolderOption(argc, argv);
  if (!program.error.empty()) return BadUsage(program.error);
  // Answered on the terminal before Qt starts: a help asked for over ssh or in a container must not wait
  // for a display.
  const app::ParsedArguments arguments = app::ParseArguments(argc, argv);
  if (!arguments.error.empty()) return BadUsage(arguments.error);
  if (arguments.request == app::Request::ShowUsage) {
    std::fputs((app::UsageText() + ProgramFolderText(program.folder)).c_str(), stdout);
    return 0;
  }
  if (arguments.request == app::Request::ShowVersion) {
    std::fputs(app::VersionText().c_str(), stdout);
    return 0;
  }
  // The window keeps its settings there from the start.
  if (const std::string_view error = MakeProgramFolder(program); !error.empty()) return BadUsage(error);
  QApplication application(argc, argv);
  application.setApplicationName(QStringLiteral("copier"));
  application.setDesktopFileName(QStringLiteral("copier"));
  const std::unique_ptr<QTranslator> qt_russian = ui::SpeakRussian("copier");
  ui::SetToolTipHidePause(kToolTipHidePause);
  const ui::tFotoAutor watcher;
  ui::TForm1 form1(program.folder);
  form1.show();
  CatchStopRequests(kRequestsThatEndAtOnce);
  QTimer stop_requests;
  QObject::connect(&stop_requests, &QTimer::timeout, [&form1] { form1.SeeStopRequests(StopRequests()); });
  stop_requests.start(kStopRequestPollMilliseconds);
  return application.exec();
}
