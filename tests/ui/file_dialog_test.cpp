#include "ui/file_dialog.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QStringList>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <map>
#include <string>

#include "support/temp_folder.h"

namespace copier::ui {
namespace {

using test::TempFolder;

void SetModified(const std::filesystem::path& path, const QDateTime& time) {
  QFile file(QString::fromStdString(path.string()));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Each name of the detail view with its size, type and date as the view shows them ("154 байт | ... |
// 17.12.2026 14:47"), once the listing has them.
std::map<std::string, std::string> ShownDetails(const QTreeView& details, int rows) {
  std::map<std::string, std::string> shown;
  static_cast<void>(QTest::qWaitFor(
      [&] {
        shown.clear();
        const QModelIndex root = details.rootIndex();
        const QAbstractItemModel& model = *details.model();
        for (int row = 0; row < model.rowCount(root); ++row) {
          const auto text = [&](int column) { return model.index(row, column, root).data().toString(); };
          shown[text(0).toStdString()] = QStringList({text(1), text(2), text(3)}).join(" | ").toStdString();
        }
        return static_cast<int>(shown.size()) == rows && !shown["short.txt"].starts_with(" |");
      },
      5000));
  return shown;
}

// Qt's file model writes sizes and dates in the system's locale, and a server's LANG=C.UTF-8 made them
// English ("154 bytes", "17 Dec 2026 14:47:50"): the dialogs write them in Russian whatever it is, the
// sizes as the program's status lines do.
TEST(JobFileDialog, SizesAndDatesAreRussianWhateverTheSystemsLocale) {
  TempFolder temp;
  temp.WriteFile("short.txt", std::string(154, 's'));
  temp.WriteFile("large.txt", "");
  std::filesystem::resize_file(temp.OsChild("large.txt"), 3000000);
  temp.MakeFolder("folder");
  const QDateTime modified(QDate(2026, 12, 17), QTime(14, 47, 50));
  for (const char* name : {"short.txt", "large.txt"})
    SetModified(temp.OsChild(name), modified);

  QFileDialog dialog(nullptr, QString(), QString::fromStdString(temp.OsChild(".").string()));
  SetUpJobFileDialog(dialog);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.show();
  const auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(details, nullptr);
  std::map<std::string, std::string> shown = ShownDetails(*details, 3);
  // A file's type is the system's name of its kind, in the default locale's language.
  const auto without_type = [](std::string row) {
    return row.erase(row.find(" | "), row.rfind(" | ") - row.find(" | "));
  };
  EXPECT_EQ(without_type(shown["short.txt"]), "154 байт | 17.12.2026 14:47");
  EXPECT_EQ(without_type(shown["large.txt"]), "2,861 Мбайт | 17.12.2026 14:47");
  EXPECT_TRUE(shown["folder"].starts_with(" | Папка | 17.12."))
      << "a folder has no size: " << shown["folder"];
}

}  // namespace
}  // namespace copier::ui
