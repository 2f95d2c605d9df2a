// Qt's own texts in Russian: the open and save dialogs, the edits' context menus, the standard buttons.
#pragma once

#include <QLocale>
#include <QTranslator>
#include <memory>

namespace copier::ui {

// The locale of every Qt-drawn number, size and date: the program is Russian whatever the system's is.
QLocale RussianLocale();

// Loads Qt's Russian translation from where Qt's translations are installed and puts it in force for as long
// as the returned translator lives; null when it is not installed, and Qt's texts stay English.
std::unique_ptr<QTranslator> InstallQtRussian();

// A Russian program speaks Russian in Qt's own dialogs and menus too, and draws their numbers, sizes and
// dates the Russian way: the default locale and Qt's translation, for as long as the returned translator
// lives. When the translation is missing, says so on standard error under the program's name.
std::unique_ptr<QTranslator> SpeakRussian(const char* program);

}  // namespace copier::ui
