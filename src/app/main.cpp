// copier: the windowed program. Starts the main window with the review and read-error windows, and runs
// until the main window closes or the program is asked to stop.
#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string_view>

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
  std::fprintf(stderr, "copier: %.*s\nusage: copier [--program-folder DIR]\n", static_cast<int>(error.size()),
               error.data());
  return kBadUsage;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace copier;
  // The settings, the fault log and the results files go to the program's folder, or to the one named.
  ProgramFolderChoice program = TakeProgramFolderOption(argc, argv);
  if (!program.error.empty()) return BadUsage(program.error);
  // The window keeps its settings there from the start.
  if (const std::string_view error = MakeProgramFolder(program); !error.empty()) return BadUsage(error);
  QApplication application(argc, argv);
  application.setApplicationName(QStringLiteral("copier"));
  application.setDesktopFileName(QStringLiteral("copier"));
  // A Russian program speaks Russian in Qt's own dialogs and menus too, and shows their dates and sizes
  // the Russian way.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  const std::unique_ptr<QTranslator> qt_russian = ui::InstallQtRussian();
  if (!qt_russian)
    std::fputs("copier: Qt's Russian translations are not installed; its dialogs speak English\n", stderr);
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
