/*
 * Tests BrowseForFolder by scripting its modal window. WhenModalShown registers a callback that
 * runs once the dialog is shown; the callback reads widgets by object name and closes the dialog
 * with ClickButton. The tests cover the result and path on Cancel and OK, the refusal of a second
 * window, the root folder and folders-only listing, and how a long prompt changes the layout.
 */
#include "ui/browse_dialog.h"

#include <gtest/gtest.h>

#include <QFileSystemModel>
#include <QLabel>
#include <QTest>
#include <QTreeView>

#include "modal_driver.h"
#include "platform/cp1251.h"
#include "support/temp_folder.h"

namespace copier::ui {
namespace {

using test::ClickButton;
using test::TempFolder;
using test::WhenModalShown;

// Returns nullptr when the window has no child named "Tree".
QTreeView* TreeOf(QWidget& window) {
  return window.findChild<QTreeView*>(QStringLiteral("Tree"));
}

TEST(BrowseForFolder, CancelGivesFalseAndAnEmptyPathAndASecondWindowIsRefused) {
  bool second = true;
  std::string second_path = "unchanged";
  WhenModalShown([&](QWidget& window) {
    // This call runs while the first window is still open, so it shows the refusal: false, and the
    // path is left untouched.
    second = BrowseForFolder(nullptr, {}, {}, second_path);
    ClickButton(window, "CancelButton");
  });
  // The path starts non-empty so that the test can show Cancel empties it.
  std::string path = "/tmp";
  EXPECT_FALSE(BrowseForFolder(nullptr, "Заголовок"_cpv, {}, path));
  EXPECT_EQ(path, "");
  EXPECT_FALSE(second);
  EXPECT_EQ(second_path, "unchanged");
}

TEST(BrowseForFolder, OkWithoutSelectionGivesTrueAndAnEmptyPath) {
  QString title, prompt, root;
  WhenModalShown([&](QWidget& window) {
    title = window.windowTitle();
    prompt = window.findChild<QLabel*>(QStringLiteral("Prompt"))->text();
    const QTreeView* tree = TreeOf(window);
    // With no folder given, the tree's root index maps to "/".
    root = static_cast<const QFileSystemModel*>(tree->model())->filePath(tree->rootIndex());
    ClickButton(window, "OkButton");
  });
  std::string path;
  EXPECT_TRUE(BrowseForFolder(nullptr, {}, {}, path));
  EXPECT_EQ(path, "");
  EXPECT_EQ(title, QString::fromUtf8("Дерево папок или файлов"));
  EXPECT_EQ(prompt, QString::fromUtf8("Выберите папку"));
  EXPECT_EQ(root, QStringLiteral("/"));
}

TEST(BrowseForFolder, GivenFolderIsTheRootAndShowsFoldersOnly) {
  const TempFolder folder;
  folder.MakeFolder("Фото"_cpv);
  folder.WriteFile("файл.txt"_cpv, "x");
  bool listed = false;
  int rows = -1;
  WhenModalShown([&](QWidget& window) {
    QTreeView* tree = TreeOf(window);
    const auto* model = static_cast<const QFileSystemModel*>(tree->model());
    // QFileSystemModel lists folders in the background, so the test waits until the root has rows
    // instead of reading them straight away.
    listed = QTest::qWaitFor([&] { return model->rowCount(tree->rootIndex()) > 0; });
    // Give the model's gatherer time to list a file, if it were going to show one.
    QTest::qWait(100);
    rows = model->rowCount(tree->rootIndex());
    // Row 0 is the only row the root holds, the subfolder, and selecting it makes it the result.
    tree->setCurrentIndex(model->index(0, 0, tree->rootIndex()));
    ClickButton(window, "OkButton");
  });
  std::string path = folder.Path();
  EXPECT_TRUE(BrowseForFolder(nullptr, {}, {}, path));
  EXPECT_TRUE(listed);
  EXPECT_EQ(rows, 1);
  // The result joins the root and the chosen folder with "/", unlike Child's "\".
  EXPECT_EQ(path, folder.Path() + "/" + "Фото"_cp);
}

TEST(BrowseForFolder, LongPromptWrapsAndTheWindowGrowsByItsHeight) {
  struct Look {
    QRect prompt, tree, ok;
    QSize client;
  };
  const auto look_of = [](std::string_view prompt) {
    Look look;
    WhenModalShown([&look](QWidget& window) {
      look = {window.findChild<QLabel*>(QStringLiteral("Prompt"))->geometry(), TreeOf(window)->geometry(),
              window.findChild<QWidget*>(QStringLiteral("OkButton"))->geometry(), window.size()};
      ClickButton(window, "CancelButton");
    });
    std::string path;
    BrowseForFolder(nullptr, {}, prompt, path);
    return look;
  };
  // A short prompt fits on one line; six copies of a long sentence force it to wrap.
  const Look one_line = look_of("Выберите исходную папку"_cpv);
  std::string long_prompt;
  for (int i = 0; i < 6; ++i)
    long_prompt += "Выберите конечную папку для выполнения операции: "_cp;
  const Look wrapped = look_of(long_prompt);

  EXPECT_GT(wrapped.prompt.height(), 2 * one_line.prompt.height());
  for (const Look& look : {one_line, wrapped}) {
    // The prompt starts at (10, 10) with a width of 325 whether it wraps or not.
    EXPECT_EQ(look.prompt.topLeft(), QPoint(10, 10));
    EXPECT_EQ(look.prompt.width(), 325);
    // QRect::bottom() is the last row inside the rectangle, so bottom() + 1 + 10 puts the tree 10
    // pixels below the prompt.
    EXPECT_EQ(look.tree.top(), look.prompt.bottom() + 1 + 10);
    EXPECT_EQ(look.ok.left(), 170);
    // The OK button ends 10 pixels above the window's bottom edge.
    EXPECT_EQ(look.ok.bottom() + 1, look.client.height() - 10);
  }
  // The window grows by exactly the prompt's extra height, and the tree keeps its height.
  EXPECT_EQ(wrapped.client.height() - one_line.client.height(),
            wrapped.prompt.height() - one_line.prompt.height());
  EXPECT_EQ(wrapped.tree.height(), one_line.tree.height());
}

}  // namespace
}  // namespace copier::ui
