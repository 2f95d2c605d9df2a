#include "ui/file_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeView>

#include "platform/cp1251.h"
#include "ui/qt_text.h"

namespace copier::ui {

namespace {

constexpr int kDialogWidth = 760;
constexpr int kDialogHeight = 440;
constexpr int kSidebarWidth = 150;

// The name column takes the room the others leave; they fit their titles and contents.
void ReadableColumns(QFileDialog& dialog) {
  dialog.resize(kDialogWidth, kDialogHeight);
  if (auto* places = dialog.findChild<QSplitter*>(QStringLiteral("splitter"))) {
    places->setSizes({kSidebarWidth, kDialogWidth - kSidebarWidth});
  }
  auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (details == nullptr) return;
  QHeaderView& header = *details->header();
  header.setStretchLastSection(false);
  header.setSectionResizeMode(QHeaderView::ResizeToContents);
  header.setSectionResizeMode(0, QHeaderView::Stretch);
}

}  // namespace

void SetUpJobFileDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Qt's "*.*" wants a dot in the name, where the Windows filter it stands for lists every file, and in a
  // save dialog it would turn the proposed name's ".txt" into ".*". The filter is "*", captioned as users
  // know it.
  dialog.setNameFilters(
      {ToQt("Файл для копирования, перемещения, удаления (*.txt)"_cpv), ToQt("Все файлы (*)"_cpv)});
  if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    types->setItemText(1, ToQt("Все файлы (*.*)"_cpv));
  }
  ReadableColumns(dialog);
}

}  // namespace copier::ui
