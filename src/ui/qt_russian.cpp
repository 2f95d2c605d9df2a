#include "ui/qt_russian.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace copier::ui {

std::unique_ptr<QTranslator> InstallQtRussian() {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return nullptr;
  }
  QCoreApplication::installTranslator(translator.get());
  return translator;
}

}  // namespace copier::ui
