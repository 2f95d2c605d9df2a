// What the job-file dialogs show, as the user reads it.
#pragma once

#include <QComboBox>
#include <QFileDialog>
#include <QStringList>

namespace copier::test {

// The captions of the file-type list; the filters behind them may differ.
inline QStringList ShownFilters(const QFileDialog& dialog) {
  const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  QStringList shown;
  for (int i = 0; types != nullptr && i < types->count(); ++i)
    shown.append(types->itemText(i));
  return shown;
}

}  // namespace copier::test
