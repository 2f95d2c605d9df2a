// copier: the windowed program. Starts the common utilities, then the main window with the review and
// read-error windows, and runs until the main window closes.
#include <QApplication>
#include <cstdio>
#include <string>

#include "common/fault_log.h"
#include "common/paths.h"
#include "platform/cp1251.h"
#include "platform/system.h"
#include "ui/Unit1.h"
#include "ui/author_window.h"
#include "ui/tooltip_pause.h"

namespace {

constexpr int kBadUsage = 64;
constexpr int kToolTipHidePause = 1000000;

int BadUsage(const char* error) {
  std::fprintf(stderr, "copier: %s\nusage: copier [--program-folder DIR]\n", error);
  return kBadUsage;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace copier;
  // The settings, the fault log and the results files go to the program's folder, or to the one named.
  if (!ApplyProgramFolderOption(argc, argv)) return BadUsage("параметру --program-folder нужно значение");
  if (ProgramFolder().find(kUnspellable) != std::string::npos) {
    return BadUsage("папка программы содержит символы вне кодовой страницы Windows-1251");
  }
  StartCommonUtilities();
  QApplication application(argc, argv);
  application.setApplicationName(QStringLiteral("copier"));
  application.setDesktopFileName(QStringLiteral("copier"));
  ui::SetToolTipHidePause(kToolTipHidePause);
  const ui::tFotoAutor watcher;
  ui::TForm1 form1;
  form1.show();
  return application.exec();
}
