/*
 * Shows a modal window with a wrapped prompt, a tree of folders and OK and Отмена buttons, and
 * hands back the folder the user picked. The tree starts at the given path only when that path
 * names an existing folder. The window's height grows with the prompt's height, and the tree and
 * buttons are placed below it. A flag in this file is checked first and handed to OneAtATime for
 * the window's lifetime, so a second call made while the window is open returns at once.
 */
#include "ui/browse_dialog.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "ui/one_at_a_time.h"
#include "ui/qt_text.h"
#include "ui/window_style.h"

namespace copier::ui {

namespace {

constexpr int kWindowWidth = 350;
constexpr int kWindowHeight = 500;
// The window manager draws the frame, so the outer size is turned into the client size with the frame of a
// classic dialog window: a border of 3 pixels and a caption of 19.
constexpr int kFrameWidth = 2 * 3;
// The frame height is 25: 3 pixels of border above and below, plus the 19-pixel caption.
constexpr int kFrameHeight = 2 * 3 + 19;

// Falls back to the file system's root for an empty path, a path OsPath cannot convert, or a path
// that is not a directory. A folder gives its absolute path.
QString TreeRoot(std::string_view path) {
  if (path.empty()) return QDir::rootPath();
  const auto os_path = OsPath(path);
  if (!os_path) return QDir::rootPath();
  const QFileInfo folder(QString::fromStdString(*os_path));
  return folder.isDir() ? folder.absoluteFilePath() : QDir::rootPath();
}

QTreeView* AddFolderTree(QDialog& window, const QString& root) {
  auto* model = new QFileSystemModel(&window);
  // Only folders and drives are listed, without "." and "..", so the tree never shows a file.
  model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  auto* tree = new QTreeView(&window);
  tree->setObjectName(QStringLiteral("Tree"));
  tree->setModel(model);
  // setRootPath also returns the index of the root, which becomes the tree's top item.
  tree->setRootIndex(model->setRootPath(root));
  tree->setHeaderHidden(true);
  // Column 0 holds the name; the size, type and date columns are hidden.
  for (int column = 1; column < model->columnCount(); ++column)
    tree->hideColumn(column);
  return tree;
}

QString SelectedFolder(const QTreeView& tree) {
  const QModelIndexList rows = tree.selectionModel()->selectedRows();
  // With nothing selected the empty string becomes the empty path, even on OK.
  if (rows.isEmpty()) return {};
  return static_cast<const QFileSystemModel*>(tree.model())->filePath(rows.first());
}

bool browse_window_open = false;

}  // namespace

bool BrowseForFolder(QWidget* parent, std::string_view title, std::string_view prompt, std::string& path) {
  if (browse_window_open) return false;
  const OneAtATime open(browse_window_open);

  QDialog window(parent);
  window.setWindowTitle(ToQt(title.empty() ? "Дерево папок или файлов"_cpv : title));
  window.setFont(WindowFont());

  auto* label = new QLabel(ToQtLines(prompt.empty() ? "Выберите папку"_cpv : prompt), &window);
  label->setObjectName(QStringLiteral("Prompt"));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const int label_width = kWindowWidth - 25;
  const int label_height = FittedTextSize(label->font(), label->text(), label_width).height();
  label->setGeometry(10, 10, label_width, label_height);

  // Example: a prompt 20 pixels high gives a client height of 500 + 20 - 25 = 495. The tree starts
  // at y 40 and is 410 high, so it ends at 450, and the buttons sit at y 460.
  const int client_height = kWindowHeight + label_height - kFrameHeight;
  QTreeView* tree = AddFolderTree(window, TreeRoot(path));
  tree->setGeometry(10, label_height + 20, kWindowWidth - 25, client_height - label_height - 65);

  auto* ok = new QPushButton(QStringLiteral("OK"), &window);
  ok->setObjectName(QStringLiteral("OkButton"));
  ok->setDefault(true);
  ok->setGeometry(kWindowWidth - 180, client_height - 35, kButtonWidth, kButtonHeight);
  auto* cancel = new QPushButton(ToQt("Отмена"_cpv), &window);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  // right() is the last pixel inside the button, so +1 + 15 leaves a gap of exactly 15 pixels.
  cancel->setGeometry(ok->geometry().right() + 1 + 15, ok->y(), kButtonWidth, kButtonHeight);
  QObject::connect(ok, &QPushButton::clicked, &window, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);

  window.setFixedSize(kWindowWidth - kFrameWidth, client_height);
  CentreOnScreen(window);
  tree->setFocus();
  const bool accepted = window.exec() == QDialog::Accepted;
  // The path is replaced in both cases: by the selection on OK, and by the empty string on a
  // cancel.
  path = accepted ? FromQtPath(SelectedFolder(*tree)) : std::string();
  return accepted;
}

}  // namespace copier::ui
