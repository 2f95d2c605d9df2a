/*
 * InstallQtRussian returns a translator held in a unique_ptr. While it lives,
 * QCoreApplication::translate gives Russian for Qt's own contexts, and after it is destroyed at
 * the end of the block, the English source texts come back.
 */
#include "ui/qt_russian.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace copier::ui {
namespace {

QString Translated(const char* context, const char* text) {
  return QCoreApplication::translate(context, text);
}

// The open dialog's captions and an edit's context menu, in Russian while the translator lives.
TEST(QtRussian, QtsOwnTextsAreRussianWhileTheTranslatorLives) {
  const struct {
    const char *context, *english, *russian;
  } texts[] = {
      {"QFileDialog", "Look in:", "Перейти к:"},
      {"QFileDialog", "File &name:", "&Имя файла:"},
      {"QLineEdit", "&Undo", "&Отменить действие"},
  };
  {
    const std::unique_ptr<QTranslator> russian = InstallQtRussian();
    // A null pointer means Qt's Russian translation files could not be loaded; the message names
    // the package to install.
    ASSERT_NE(russian, nullptr) << "Qt's Russian translations (qt6-translations-l10n) are not installed";
    for (const auto& text : texts)
      EXPECT_EQ(Translated(text.context, text.english), QString::fromUtf8(text.russian)) << text.english;
  }
  // Runs after the translator has gone out of scope, so each text must be its English source
  // again.
  for (const auto& text : texts)
    EXPECT_EQ(Translated(text.context, text.english), QString::fromLatin1(text.english)) << text.english;
}

}  // namespace
}  // namespace copier::ui
