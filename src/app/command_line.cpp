/*
 * Reads the windowed program's arguments from argv[1] on and supplies the usage and version texts
 * that the caller prints. The loop stops at the first error, so the message names only the first
 * bad argument. Help outranks version whatever their order. Any other argument, dashed or not, is
 * refused.
 */
#include "app/command_line.h"

#include <string_view>

namespace copier::app {

ParsedArguments ParseArguments(int argc, const char* const* argv) {
  ParsedArguments parsed;
  for (int i = 1; i < argc && parsed.error.empty(); ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-h" || argument == "--help") {
      parsed.request = Request::ShowUsage;
    } else if (argument == "-V" || argument == "--version") {
      // Keeps a help request seen earlier, so "-h -V" and "-V -h" both show the usage.
      if (parsed.request != Request::ShowUsage) parsed.request = Request::ShowVersion;
    } else if (argument.starts_with('-')) {
      // A dashed argument is an unknown option; anything else is an extra argument, because none
      // is taken here.
      parsed.error = "неизвестный параметр: " + std::string(argument);
    } else {
      parsed.error = "лишний аргумент: " + std::string(argument);
    }
  }
  return parsed;
}

std::string UsageText() {
  return R"(Использование:
  copier [--program-folder ПАПКА]
  copier --help | --version

Открывает окно, в котором файлы исходной папки копируются, перемещаются или
удаляются: сначала собирается их список, он показывается для просмотра, затем
файлы переносятся по частям. Та же работа из командной строки, для сценариев
и серверов: copier-cli (copier-cli --help).

  --program-folder ПАПКА хранить настройки, файлы результатов и журнал ошибок
                         программы в этой папке
  -h, --help             эта справка
  -V, --version          версия программы

Код выхода: 0 — окно закрыто, 64 — неверные параметры.
)";
}

std::string VersionText() {
  return "copier " COPIER_VERSION "\n";
}

}  // namespace copier::app
