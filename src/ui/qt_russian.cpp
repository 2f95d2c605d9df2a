/*
 * Makes the Russian locale the default and loads Qt's base translation for it. The caller must
 * keep the returned translator alive for the translation to stay in force.
 */
#include "ui/qt_russian.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <cstdio>

namespace copier::ui {

QLocale RussianLocale() {
  return QLocale(QLocale::Russian, QLocale::Russia);
}

std::unique_ptr<QTranslator> InstallQtRussian() {
  auto translator = std::make_unique<QTranslator>();
  // Looks in Qt's translations folder for a "qtbase" file named with the locale after an
  // underscore.
  if (!translator->load(RussianLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return nullptr;
  }
  QCoreApplication::installTranslator(translator.get());
  return translator;
}

std::unique_ptr<QTranslator> SpeakRussian(const char* program) {
  // The locale is set even when the translation then fails to load.
  QLocale::setDefault(RussianLocale());
  std::unique_ptr<QTranslator> translator = InstallQtRussian();
  if (!translator)
    std::fprintf(stderr, "%s: Qt's Russian translations are not installed; its dialogs speak English\n",
                 program);
  return translator;
}

}  // namespace copier::ui
