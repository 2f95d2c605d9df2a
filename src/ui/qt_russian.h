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

}  // namespace copier::ui
