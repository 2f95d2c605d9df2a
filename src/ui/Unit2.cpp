#include "ui/Unit2.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <memory>
#include <utility>

#include "common/formatting.h"
#include "common/paths.h"
#include "job/job_list.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "ui/file_dialog.h"
#include "ui/message_dialog.h"
#include "ui/notice.h"
#include "ui/qt_text.h"
#include "ui/review_list_model.h"
#include "ui/window_style.h"

namespace copier::ui {

namespace {

// The tooltip of a list stays up this long, so that a long path can be read in full.
constexpr int kHintPauseMilliseconds = 1000000;
// The notice of a bulk move appears, and changes, at most this often.
constexpr double kNoticeIntervalMilliseconds = 100;

QFont BoldFont() {
  QFont font = WindowFont();
  font.setBold(true);
  return font;
}

QLabel* Heading(QWidget& window, std::string_view text, QRect geometry, bool bold) {
  auto* label = new QLabel(ToQt(text), &window);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(!bold);
  if (bold) label->setFont(BoldFont());
  label->setGeometry(geometry);
  return label;
}

QListView* ItemList(QWidget& window, const LineList& items, int left) {
  auto* list = new QListView(&window);
  list->setModel(new ReviewListModel(items, list));
  list->setUniformItemSizes(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setToolTipDuration(kHintPauseMilliseconds);
  list->setGeometry(left, 40, 220, 154);
  return list;
}

QPushButton* ArrowButton(QWidget& window, const char* caption, int left, int top) {
  auto* button = new QPushButton(QString::fromLatin1(caption), &window);
  button->setAutoDefault(false);
  button->setFont(BoldFont());
  button->setGeometry(left, top, 36, 25);
  return button;
}

// No button becomes the default by taking the focus: Enter presses "Выполнить" whatever has the focus.
QPushButton* WideButton(QWidget& window, const char* name, std::string_view caption, int left) {
  auto* button = new QPushButton(ToQt(caption), &window);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  button->setGeometry(left, 224, 100, 25);
  return button;
}

ReviewListModel& ModelOf(const QListView& list) {
  return *static_cast<ReviewListModel*>(list.model());
}

LineIndex SelectedIndex(const QListView& list) {
  const QModelIndexList selected = list.selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.front().row();
}

void RefreshHint(QListView& list, const LineList& items) {
  const LineIndex index = SelectedIndex(list);
  list.setToolTip(index < 0 ? QString() : ToQt(items[static_cast<std::size_t>(index)]));
}

QString OsText(std::string_view path) {
  const std::optional<std::string> os_path = OsPath(path);
  return os_path ? QString::fromStdString(*os_path) : QString();
}

}  // namespace

TForm2::TForm2(EngineState& state, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
      state_(state) {
  setWindowTitle(ToQt(kApplicationTitle));
  setFont(WindowFont());
  setFixedSize(764, 259);
  // Each showing starts with the focus on the window itself, where Enter presses "Выполнить"; Tab passes
  // it by, as there is nothing there to see.
  setFocusPolicy(Qt::ClickFocus);

  Label1 =
      Heading(*this, "Список файлов для выполнения операции в первую очередь:"_cpv, {8, 8, 218, 26}, false);
  Label2 = Heading(*this, "Основной список файлов:"_cpv, {272, 8, 157, 13}, true);
  Label3 = Heading(*this, "Список файлов для запрета выполнения операции:"_cpv, {536, 8, 211, 26}, false);
  ListBox1 = ItemList(*this, lists_.Priority, 8);
  ListBox2 = ItemList(*this, lists_.Main, 272);
  ListBox3 = ItemList(*this, lists_.Forbidden, 536);
  Button1 = ArrowButton(*this, ">", 232, 56);
  Button2 = ArrowButton(*this, ">>", 232, 88);
  Button3 = ArrowButton(*this, "<", 232, 120);
  Button4 = ArrowButton(*this, "<<", 232, 152);
  Button5 = ArrowButton(*this, "<", 496, 56);
  Button6 = ArrowButton(*this, "<<", 496, 88);
  Button7 = ArrowButton(*this, ">", 496, 120);
  Button8 = ArrowButton(*this, ">>", 496, 152);
  CheckBox1 = new QCheckBox(ToQt("Выполнить этот список"_cpv), this);
  CheckBox1->setFont(BoldFont());
  CheckBox1->setGeometry(272, 200, 217, 17);
  Button9 = WideButton(*this, "Button9", "Сохранить..."_cpv, 216);
  Button10 = WideButton(*this, "Button10", "Выполнить"_cpv, 328);
  Button10->setDefault(true);
  Button11 = WideButton(*this, "Button11", "Отмена"_cpv, 440);

  const std::pair<QPushButton*, void (TForm2::*)()> handlers[] = {
      {Button1, &TForm2::Button1Click},   {Button2, &TForm2::Button2Click},
      {Button3, &TForm2::Button3Click},   {Button4, &TForm2::Button4Click},
      {Button5, &TForm2::Button5Click},   {Button6, &TForm2::Button6Click},
      {Button7, &TForm2::Button7Click},   {Button8, &TForm2::Button8Click},
      {Button9, &TForm2::Button9Click},   {Button10, &TForm2::Button10Click},
      {Button11, &TForm2::Button11Click},
  };
  for (const auto& [button, handler] : handlers)
    connect(button, &QPushButton::clicked, this, handler);
  // The controls were made list by list and button by button; Tab goes as a reader does, left to right
  // and down each column.
  QWidget* const reading_order[] = {ListBox1, Button1,   Button2, Button3,  Button4,
                                    ListBox2, Button5,   Button6, Button7,  Button8,
                                    ListBox3, CheckBox1, Button9, Button10, Button11};
  for (std::size_t i = 0; i + 1 < std::size(reading_order); ++i)
    setTabOrder(reading_order[i], reading_order[i + 1]);
  connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TForm2::ListBox1Click);
  connect(ListBox2->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TForm2::ListBox2Click);
  connect(ListBox3->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TForm2::ListBox3Click);
  connect(ListBox1, &QListView::doubleClicked, this, &TForm2::Button1Click);
  connect(ListBox2, &QListView::doubleClicked, this, &TForm2::Button7Click);
  connect(ListBox3, &QListView::doubleClicked, this, &TForm2::Button5Click);
  CentreOnScreen(*this);
}

// The focus of the last showing (on "Отмена", say) is not kept: each showing starts on the window itself,
// where Enter presses "Выполнить".
void TForm2::ShowReview() {
  FormShow();
  Button10->setDefault(true);
  setFocus();
  exec();
}

bool TForm2::ExecuteMainList() const {
  return CheckBox1->isChecked();
}

void TForm2::FormShow() {
  for (const QListView* list : {ListBox1, ListBox2, ListBox3})
    ModelOf(*list).BeginChange();
  lists_ = BuildReviewLists(state_.JobList);
  for (const QListView* list : {ListBox1, ListBox2, ListBox3})
    ModelOf(*list).EndChange();
  RefreshHints();
  CheckBox1->setChecked(lists_.ExecuteMainList);
}

void TForm2::ListBox1Click() {
  RefreshHint(*ListBox1, lists_.Priority);
}

void TForm2::ListBox2Click() {
  RefreshHint(*ListBox2, lists_.Main);
}

void TForm2::ListBox3Click() {
  RefreshHint(*ListBox3, lists_.Forbidden);
}

void TForm2::Button1Click() {
  SingleMoveBetween(*ListBox1, lists_.Priority, *ListBox2, lists_.Main, ItemText::Keep);
}

void TForm2::Button3Click() {
  SingleMoveBetween(*ListBox2, lists_.Main, *ListBox1, lists_.Priority, ItemText::Keep);
}

void TForm2::Button5Click() {
  SingleMoveBetween(*ListBox3, lists_.Forbidden, *ListBox2, lists_.Main, ItemText::DropVerdict);
}

void TForm2::Button7Click() {
  SingleMoveBetween(*ListBox2, lists_.Main, *ListBox3, lists_.Forbidden, ItemText::Keep);
}

void TForm2::Button2Click() {
  BulkMoveBetween(*ListBox1, lists_.Priority, *ListBox2, lists_.Main, ItemText::Keep);
}

void TForm2::Button4Click() {
  BulkMoveBetween(*ListBox2, lists_.Main, *ListBox1, lists_.Priority, ItemText::Keep);
}

void TForm2::Button6Click() {
  BulkMoveBetween(*ListBox3, lists_.Forbidden, *ListBox2, lists_.Main, ItemText::DropVerdict);
}

void TForm2::Button8Click() {
  BulkMoveBetween(*ListBox2, lists_.Main, *ListBox3, lists_.Forbidden, ItemText::Keep);
}

void TForm2::Button9Click() {
  const std::optional<std::string> path = ChooseJobFile();
  if (!path) return;
  if (const std::optional<std::string> problem = SaveReviewedJob(state_, lists_, *path))
    ShowMessageText("", *problem);
}

void TForm2::Button10Click() {
  ExecuteReview(state_, lists_);
  accept();
}

void TForm2::Button11Click() {
  CancelReview(state_);
  done(QDialog::Rejected);
}

void TForm2::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (isVisible()) Button11Click();
}

void TForm2::SingleMoveBetween(QListView& from, LineList& source, QListView& to, LineList& target,
                               ItemText text) {
  const LineIndex index = SelectedIndex(from);
  if (!IsMovable(source, index)) return;
  ChangeLists(from, to, [&] { SingleMove(source, target, index, text); });
}

void TForm2::BulkMoveBetween(QListView& from, LineList& source, QListView& to, LineList& target,
                             ItemText text) {
  double last_notice = state_.Clock();
  std::unique_ptr<Notice> remaining;
  const auto show_remaining = [&](LineIndex index, LineIndex count) {
    const double now = state_.Clock();
    if (now - last_notice <= kNoticeIntervalMilliseconds) return;
    if (!remaining) {
      remaining = OpenNotice("", {{x() + 3, y() + 29}, {0, 0, 255}, {255, 255, 0}, 8, 4});
    }
    remaining->SetText("Осталось "_cp + PercentOf(4, static_cast<double>(index), static_cast<double>(count)));
    last_notice = now;
  };
  ChangeLists(from, to, [&] { BulkMove(source, target, text, show_remaining); });
  remaining.reset();
  // The move went over every item from the bottom up, selecting each; the first, a header, stays.
  if (!source.empty()) from.setCurrentIndex(from.model()->index(0, 0));
}

void TForm2::ChangeLists(QListView& first, QListView& second, const std::function<void()>& change) {
  const int first_scrolled = first.verticalScrollBar()->value();
  const int second_scrolled = second.verticalScrollBar()->value();
  ModelOf(first).BeginChange();
  ModelOf(second).BeginChange();
  change();
  ModelOf(first).EndChange();
  ModelOf(second).EndChange();
  first.doItemsLayout();
  second.doItemsLayout();
  first.verticalScrollBar()->setValue(first_scrolled);
  second.verticalScrollBar()->setValue(second_scrolled);
  RefreshHints();
}

void TForm2::RefreshHints() {
  ListBox1Click();
  ListBox2Click();
  ListBox3Click();
}

// Proposes the name the results would be saved under, in its own folder when that exists and in the
// program's folder otherwise; an existing file is merged into, so nothing asks before overwriting.
std::optional<std::string> TForm2::ChooseJobFile() {
  QFileDialog dialog(this, ToQt("Сохранить как"_cpv));
  dialog.setObjectName(QStringLiteral("SaveDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  SetUpJobFileDialog(dialog);
  dialog.setDirectory(OsText(state_.ProgramFolder));
  dialog.selectFile(OsText(state_.Driver.ResultsFilePath));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return FromQtPath(dialog.selectedFiles().front());
}

}  // namespace copier::ui
