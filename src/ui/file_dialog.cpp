#include "ui/file_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QSplitter>
#include <QTreeView>

#include "engine/status_lines.h"
#include "platform/cp1251.h"
#include "ui/qt_russian.h"
#include "ui/qt_text.h"

namespace copier::ui {

namespace {

constexpr int kDialogWidth = 760;
constexpr int kDialogHeight = 440;
constexpr int kSidebarWidth = 150;
// The columns of Qt's file model.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// Qt's file model writes sizes and dates in the system's locale, which QLocale::setDefault does not reach:
// under LANG=C.UTF-8, common on servers and in containers, the dialogs said "154 bytes" and
// "17 Dec 2026 14:47:50". These columns are written in Russian whatever the locale, the sizes as the
// status lines write them ("154 байт", "2,861 Мбайт"), where Qt's Russian would say "154 байты". A
// folder's type is "Folder" even in Qt's Russian, which translates it only under an older name; a file's
// type comes from the system's file types in the default locale's language, Russian already.
class RussianFileDetails : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr) return QIdentityProxyModel::data(index, role);
    const QModelIndex file = mapToSource(index);
    switch (index.column()) {
      case kDateColumn:
        return RussianLocale().toString(files->lastModified(file), QLocale::ShortFormat);
      case kTypeColumn:
        if (files->isDir(file)) return ToQt("Папка"_cpv);
        break;
      case kSizeColumn:
        // A folder's size stays as the model leaves it: empty.
        if (!files->isDir(file)) return ToQt(SizeAndUnit(files->size(file)));
        break;
      default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
  }
};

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
  dialog.setProxyModel(new RussianFileDetails(&dialog));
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
