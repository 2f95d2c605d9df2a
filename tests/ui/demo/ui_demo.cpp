// Shows one of the windows with the texts the program gives it, for scripts/screenshots.sh:
//   copier-ui-demo message|message-long|input|notice|readerror|browse|pictures|author|review|review-save
// or prints where the controls that scripts/gui_e2e.sh clicks lie, from the windows' own layout:
//   copier-ui-demo places --program-folder DIR
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/paths.h"
#include "engine/engine_state.h"
#include "engine/question_texts.h"
#include "engine/window_ops.h"
#include "job/job_list.h"
#include "platform/cp1251.h"
#include "platform/system.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/author_window.h"
#include "ui/browse_dialog.h"
#include "ui/input_dialog.h"
#include "ui/message_dialog.h"
#include "ui/notice.h"
#include "ui/picture_store.h"
#include "ui/qt_russian.h"

namespace {

using namespace copier;
using namespace copier::ui;

int ShowMessage(QApplication&, const std::string& program_folder) {
  MessageDialog(nullptr, {}, DeleteUnfinishedTargetQuestion("C:\\Фото\\Отпуск 2024\\IMG_0042.JPG"_cpv), kYes,
                kNo, "", 3, program_folder);
  return 0;
}

int ShowLongMessage(QApplication&, const std::string& program_folder) {
  std::string text = std::string(kRescanJobFoldersQuestion) + " ";
  for (int i = 0; i < 5; ++i)
    text += "Длинный текст переносится по словам на ширине шестьсот точек. "_cp;
  MessageDialog(nullptr, "Вопрос"_cpv, text, kYes, kNo, "Отмена"_cpv, 2, program_folder);
  return 0;
}

int ShowInput(QApplication&, const std::string&) {
  AskValue(nullptr, kApplicationTitle, QuestionValuePrompt("Папка назначения"_cpv), "D:\\Архив"_cpv, {},
           '\0');
  return 0;
}

// Notices in every corner and both colourings the program uses, over whatever lies below them.
int ShowNotices(QApplication& application, const std::string&) {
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

int ShowReadError(QApplication&, const std::string&) {
  TForm3 window;
  // A path longer than the window is wide, as a file deep in an archive has.
  window.ShowReadErrorWindow(
      "C:\\Документы\\Отчёты отдела за много лет\\Квартальные отчёты для бухгалтерии\\Отчёт за квартал.doc"_cpv);
  return 0;
}

int ShowBrowse(QApplication&, const std::string&) {
  std::string path;
  BrowseForFolder(nullptr, kApplicationTitle, "Выберите исходную папку для выполнения операции:"_cpv, path);
  return 0;
}

// A job of two blocks as the scan and the classification leave it, with files in all three lists and
// more than the lists show at once.
LineList ReviewJob() {
  const std::string out_of_range = "размер файла вне диапазона от 0 до 2000 Мбайт"_cp;
  LineList job = {SourceLine("C:\\Документы\\Фотографии"_cpv), DestinationLine("D:\\Архив\\Фото"_cpv),
                  FolderLine(""), FolderLine("\\Отпуск 2024"_cpv)};
  for (int photo = 1; photo <= 24; ++photo) {
    const std::string name = "\\Отпуск 2024\\IMG_"_cp + std::to_string(4000 + photo) + ".JPG";
    job.push_back(FileLine(name, SizeText(2500000 + photo * 7919), photo % 5 == 0 ? "+" : ""));
  }
  job.push_back(FileLine("\\Опись фотографий.doc"_cpv, SizeText(48640), kVerdictPriority));
  job.push_back(FileLine("\\Отпуск 2024\\~$временный.tmp"_cpv, SizeText(162), kVerdictForbidden));
  job.push_back(FileLine("\\Видео с отпуска, полная версия.iso"_cpv, SizeText(4700000000), out_of_range));
  job.push_back(SourceLine("C:\\Проекты\\Отчёт за квартал"_cpv));
  job.push_back(DestinationLine("D:\\Архив\\Отчёты"_cpv));
  job.push_back(FolderLine(""));
  job.push_back(FileLine("\\Отчёт за квартал.doc"_cpv, SizeText(1022), kVerdictPriority));
  job.push_back(FileLine("\\Таблица расходов.xls"_cpv, SizeText(73216), ""));
  job.push_back(FileLine("\\Черновик.bak"_cpv, SizeText(70144), kVerdictForbidden));
  return job;
}

// The review window with the item of a long path selected, so that pointing at the main list shows it.
int ShowReview(const std::string& program_folder, bool save) {
  EngineState state(program_folder);
  state.JobList = ReviewJob();
  state.Driver.ResultsFilePath = program_folder + "\\2024 06 11 - 10 00 00.txt"_cp;
  TForm2 window(state);
  QTimer::singleShot(0, &window, [&window, save] {
    window.ListBox2->setCurrentIndex(window.ListBox2->model()->index(4, 0));
    if (save) window.Button9Click();
  });
  window.ShowReview();
  return 0;
}

int ShowPictures(QApplication& application, const std::string&) {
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

// "Name x y" for each named control: its centre in its window's client area, the review window's
// prefixed with "Form2.". The main window needs a program folder for its settings.
int PrintPlaces(QApplication&, const std::string& program_folder) {
  TForm1 main(program_folder);
  main.show();  // the log panel's layout places it only then
  QApplication::processEvents();
  const auto print = [](const QWidget& window, const QString& prefix) {
    for (const QWidget* control : window.findChildren<QWidget*>()) {
      if (control->objectName().isEmpty() || control->window() != &window) continue;
      const QPoint centre = control->mapTo(&window, control->rect().center());
      std::printf("%s%s %d %d\n", qPrintable(prefix), qPrintable(control->objectName()), centre.x(),
                  centre.y());
    }
  };
  print(main, {});
  print(*main.Form2, QStringLiteral("Form2."));
  return 0;
}

int ShowAuthor(QApplication&, const std::string&) {
  const HeldKeys keys;
  ShowAuthorWindow(keys);
  return 0;
}

}  // namespace

const struct {
  std::string_view name;
  int (*show)(QApplication&, const std::string& program_folder);
} kWindows[] = {
    {"message", ShowMessage},
    {"message-long", ShowLongMessage},
    {"input", ShowInput},
    {"notice", ShowNotices},
    {"readerror", ShowReadError},
    {"browse", ShowBrowse},
    {"pictures", ShowPictures},
    {"author", ShowAuthor},
    {"review",
     [](QApplication&, const std::string& program_folder) { return ShowReview(program_folder, false); }},
    {"review-save",
     [](QApplication&, const std::string& program_folder) { return ShowReview(program_folder, true); }},
    {"places", PrintPlaces},
};

int main(int argc, char** argv) {
  const ProgramFolderChoice program = TakeProgramFolderOption(argc, argv);
  if (!program.error.empty()) {
    std::fprintf(stderr, "copier-ui-demo: %.*s\n", static_cast<int>(program.error.size()),
                 program.error.data());
    return 64;
  }
  QApplication application(argc, argv);
  // As the program shows them: Qt's own texts, numbers and dates in Russian whatever the locale.
  const std::unique_ptr<QTranslator> qt_russian = SpeakRussian("copier-ui-demo");
  const std::string_view name = argc > 1 ? argv[1] : "";
  for (const auto& window : kWindows) {
    if (window.name == name) return window.show(application, program.folder);
  }
  std::fputs(
      "usage: copier-ui-demo "
      "message|message-long|input|notice|readerror|browse|pictures|author|review|review-save|places\n",
      stderr);
  return 64;
}
