// Shows one of the small windows with the texts the program gives it, for scripts/screenshots.sh:
//   copier-ui-demo message|message-long|input|notice|readerror|browse|pictures|author
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/window_ops.h"
#include "platform/cp1251.h"
#include "ui/Unit3.h"
#include "ui/author_window.h"
#include "ui/browse_dialog.h"
#include "ui/input_dialog.h"
#include "ui/message_dialog.h"
#include "ui/notice.h"
#include "ui/picture_store.h"

namespace {

using namespace copier;
using namespace copier::ui;

int ShowMessage(QApplication&) {
  MessageDialog(nullptr, {}, "Удалить необработанный файл: C:\\Фото\\Отпуск 2024\\IMG_0042.JPG?"_cpv,
                "Да"_cpv, "Нет"_cpv, "", 3);
  return 0;
}

int ShowLongMessage(QApplication&) {
  std::string text = "Обновить (найти) все файлы, находящиеся в исходных папках? "_cp;
  for (int i = 0; i < 5; ++i)
    text += "Длинный текст переносится по словам на ширине шестьсот точек. "_cp;
  MessageDialog(nullptr, "Вопрос"_cpv, text, "Да"_cpv, "Нет"_cpv, "Отмена"_cpv, 2);
  return 0;
}

int ShowInput(QApplication&) {
  AskValue(nullptr, kApplicationTitle, "Введите значение \"Папка назначения\":"_cpv, "D:\\Архив"_cpv, {},
           '\0');
  return 0;
}

// Notices in every corner and both colourings the program uses, over whatever lies below them.
int ShowNotices(QApplication& application) {
  std::vector<std::unique_ptr<Notice>> notices;
  notices.push_back(
      OpenNotice("Сбор информации о файлах ..."_cpv, {{20, 20}, {0, 255, 0}, {0, 0, 255}, 8, 4}));
  notices.push_back(OpenNotice("Осталось 37%"_cpv, {{20, 90}, {0, 0, 255}, {255, 255, 0}, 8, 4}));
  notices.push_back(OpenNotice("", {{20, 160}, {}, {}, 0, 4}));
  const std::string_view corners[] = {"Угол 0: сверху справа"_cpv, "Угол 1: снизу слева"_cpv,
                                      "Угол 2: сверху слева"_cpv, "Угол 3: снизу справа"_cpv};
  for (int corner = 0; corner < 4; ++corner) {
    notices.push_back(OpenNotice(corners[corner], {{240, 20 + 90 * corner}, {}, {}, 0, corner}));
  }
  notices.push_back(OpenNotice("Две строки:\r\nпапка 12 из 345"_cpv, {{20, 230}, {}, {}, 10, 2}));
  notices.push_back(OpenNotice("У правого края"_cpv, {{100000, 420}, {}, {}, 8, 0}));
  return application.exec();
}

int ShowReadError(QApplication&) {
  TForm3 window;
  window.ShowReadErrorWindow("C:\\Документы\\Отчёт за квартал.doc"_cpv);
  return 0;
}

int ShowBrowse(QApplication&) {
  std::string path;
  BrowseForFolder(nullptr, kApplicationTitle, "Выберите исходную папку для выполнения операции:"_cpv, path);
  return 0;
}

int ShowPictures(QApplication& application) {
  const TNewForm store;
  QWidget window;
  window.setWindowTitle(QStringLiteral("TNewForm"));
  auto* grid = new QGridLayout(&window);
  int column = 0;
  for (const QPixmap* picture : {&store.Image1, &store.Image2, &store.Image3, &store.Image4, &store.Image5}) {
    auto* label = new QLabel(&window);
    label->setPixmap(*picture);
    grid->addWidget(label, 0, column++);
  }
  window.show();
  return application.exec();
}

int ShowAuthor(QApplication&) {
  const HeldKeys keys;
  ShowAuthorWindow(keys);
  return 0;
}

}  // namespace

const struct {
  std::string_view name;
  int (*show)(QApplication&);
} kWindows[] = {
    {"message", ShowMessage},     {"message-long", ShowLongMessage},
    {"input", ShowInput},         {"notice", ShowNotices},
    {"readerror", ShowReadError}, {"browse", ShowBrowse},
    {"pictures", ShowPictures},   {"author", ShowAuthor},
};

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::string_view name = argc > 1 ? argv[1] : "";
  for (const auto& window : kWindows) {
    if (window.name == name) return window.show(application);
  }
  std::fputs("usage: copier-ui-demo message|message-long|input|notice|readerror|browse|pictures|author\n",
             stderr);
  return 64;
}
