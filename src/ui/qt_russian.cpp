#include "ui/qt_russian.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace copier::ui {

QLocale RussianLocale() {
  return QLocale(QLocale::Russian, QLocale::Russia);
}

std::unique_ptr<QTranslator> InstallQtRussian() {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(RussianLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return nullptr;
  }
  QCoreApplication::installTranslator(translator.get());
  return translator;
}

}  // namespace copier::ui
