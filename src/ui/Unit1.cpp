#include "ui/Unit1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <memory>

#include "common/formatting.h"
#include "common/paths.h"
#include "common/strings.h"
#include "engine/driver.h"
#include "engine/log_event.h"
#include "engine/operation_log.h"
#include "engine/question_texts.h"
#include "engine/start.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/system.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/browse_dialog.h"
#include "ui/file_dialog.h"
#include "ui/hanging_indent.h"
#include "ui/input_dialog.h"
#include "ui/message_dialog.h"
#include "ui/notice.h"
#include "ui/progress_strip.h"
#include "ui/qt_text.h"
#include "ui/shortened_text.h"
#include "ui/up_down.h"
#include "ui/window_style.h"

namespace copier::ui {

namespace {

constexpr int kClientWidth = 695;
constexpr int kClientHeight = 484;
constexpr int kTimerInterval = 10;
constexpr int kLeastDigits = 1;
constexpr int kMostDigits = 10;
// The width in pixels that the current-file line holds.
constexpr int kCurrentFileLineWidth = 410;

constexpr QColor kFuchsia(255, 0, 255);
constexpr QColor kBlue(0, 0, 255);

// Blanks in a caption leave room for the edits laid over it.
std::string Blanks(std::size_t count) {
  return std::string(count, ' ');
}

template <typename Control>
Control* Placed(Control* control, const char* name, const QRect& place) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(place);
  return control;
}

// A label that fits its text, as an auto-sized label does.
QLabel* FittedLabel(QWidget* parent, const char* name, std::string_view text, QPoint place) {
  auto* label = new QLabel(ToQtLines(text), parent);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return Placed(label, name, QRect(place, FittedTextSize(label->font(), label->text())));
}

QLabel* WrappedLabel(QWidget* parent, const char* name, std::string_view text, const QRect& place) {
  auto* label = new QLabel(ToQtLines(text), parent);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  return Placed(label, name, place);
}

// A caption whose blanks leave room for the edits laid over it, broken into lines by its own line breaks.
// Our font runs a few pixels wider than the design's: the label grows to its text rather than cut off its
// last letters.
QLabel* CaptionAroundEdits(QWidget* parent, const char* name, std::string_view text, QRect place) {
  auto* label = new QLabel(ToQtLines(text), parent);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  place.setWidth(std::max(place.width(), FittedTextSize(label->font(), label->text()).width()));
  return Placed(label, name, place);
}

QLineEdit* Edit(QWidget* parent, const char* name, std::string_view text, const QRect& place) {
  return Placed(new QLineEdit(ToQt(text), parent), name, place);
}

// No button becomes the default by taking the focus: Enter presses "Выполнить" whatever has the focus.
QPushButton* Button(QWidget* parent, const char* name, std::string_view caption, QPoint place) {
  auto* button = new QPushButton(ToQt(caption), parent);
  button->setAutoDefault(false);
  return Placed(button, name, QRect(place, QSize(kButtonWidth, kButtonHeight)));
}

QCheckBox* CheckBox(QWidget* parent, const char* name, std::string_view caption, const QRect& place) {
  return Placed(new QCheckBox(ToQt(caption), parent), name, place);
}

// Tab moves the focus, as in every other control: a tab character in a pattern list would make it match
// nothing and be stored in the settings file.
QPlainTextEdit* Memo(QWidget* parent, const char* name, const QRect& place) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setTabChangesFocus(true);
  return Placed(memo, name, place);
}

// A panel that shows the log's end goes on showing it when it grows shorter, as it does when the error
// selector appears above it at the end of an operation, or when its lines take more room than they were
// first counted for. One scrolled up by the user stays where it is.
void FollowEnd(QPlainTextEdit& memo) {
  QScrollBar* bar = memo.verticalScrollBar();
  auto at_end = std::make_shared<bool>(true);
  QObject::connect(bar, &QScrollBar::valueChanged, &memo,
                   [bar, at_end](int value) { *at_end = value == bar->maximum(); });
  QObject::connect(bar, &QScrollBar::rangeChanged, &memo, [bar, at_end](int, int maximum) {
    if (*at_end) bar->setValue(maximum);
  });
}

QWidget* Panel(QWidget* parent, const char* name, const QRect& place) {
  return Placed(new QWidget(parent), name, place);
}

// The status lines with a look of their own: bold, 13 pixels high, in a colour.
void Emphasise(QLabel& label, const QColor& colour) {
  QFont font = WindowFont(10);
  font.setBold(true);
  label.setFont(font);
  QPalette colours = label.palette();
  colours.setColor(QPalette::WindowText, colour);
  label.setPalette(colours);
  label.resize(FittedTextSize(font, label.text()));
}

// The engine's pattern fields break lines with CR LF.
std::string MemoText(const QPlainTextEdit& memo) {
  QString text = memo.toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return FromQt(text);
}

// An installed program keeps its files in the user's data folder, where nobody would look for them: the
// title names that folder, so that the results files can be found.
std::string MainWindowTitle(const std::string& program_folder) {
  const std::string folder = ReplaceText(program_folder, "\\", "/", true);
  if (folder.empty() || folder != UserProgramFolder()) return std::string(kApplicationTitle);
  return std::string(kApplicationTitle) + " — "_cp + folder;
}

}  // namespace

TForm1::TForm1(std::string program_folder)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      state_(std::move(program_folder)) {
  setObjectName(QStringLiteral("Form1"));
  setFont(WindowFont());
  setFixedSize(kClientWidth, kClientHeight);
  BuildTopArea();
  BuildStatusLabels();
  BuildLogArea();
  BuildOptionArea();
  Timer1 = new QTimer(this);
  Timer1->setInterval(kTimerInterval);
  ConnectHandlers();
  CentreOnScreen(*this);
  FormCreate();
  // Typing at start goes into the source folder's field.
  Edit1->setFocus();
  // In the program's order of start: the main window first, then the review and the read-error window.
  Form2 = new TForm2(state_, this);
  Form3 = new TForm3(this);
  Timer1->start();
}

TForm1::~TForm1() = default;

void TForm1::BuildTopArea() {
  RadioButton1 = Placed(new QRadioButton(ToQt("Копировать"_cpv), this), "RadioButton1", {8, 8, 113, 17});
  RadioButton1->setChecked(true);
  RadioButton2 = Placed(new QRadioButton(ToQt("Переместить"_cpv), this), "RadioButton2", {168, 8, 113, 17});
  RadioButton3 = Placed(new QRadioButton(ToQt("Удалить"_cpv), this), "RadioButton3", {320, 8, 113, 17});
  Label1 = FittedLabel(this, "Label1", "Выберите исходную папку:"_cpv, {8, 32});
  Edit1 = Edit(this, "Edit1", "", {152, 32, 225, kEditHeight});
  Button1 = Button(this, "Button1", "Обзор..."_cpv, {384, 32});
  Label2 = FittedLabel(this, "Label2", "Выберите конечную папку:"_cpv, {8, 64});
  Edit2 = Edit(this, "Edit2", "", {152, 64, 225, kEditHeight});
  Button2 = Button(this, "Button2", "Обзор..."_cpv, {384, 64});
  Label19 = CaptionAroundEdits(
      this, "Label19",
      "Копировать по"_cp + Blanks(30) + "байт. Обновление"_cp + Blanks(15) + "миллисекунд."_cp,
      {8, 96, 371, 13});
  const OperationOptions defaults = DefaultOptions();
  Edit3 = Edit(this, "Edit3", defaults.ChunkSize, {88, 96, 81, kEditHeight});
  Edit4 = Edit(this, "Edit4", defaults.UpdateInterval, {272, 96, 33, kEditHeight});
  Button3 = Button(this, "Button3", "Выполнить"_cpv, {384, 96});
  Button3->setDefault(true);
  Button4 = Button(this, "Button4", "Открыть..."_cpv, {384, 216});
  Button5 = Button(this, "Button5", "Отмена"_cpv, {384, 248});
}

void TForm1::BuildStatusLabels() {
  const struct {
    QLabel* TForm1::*label;
    const char* name;
    QPoint place;
  } labels[] = {
      {&TForm1::Label3, "Label3", {8, 128}},     {&TForm1::Label4, "Label4", {8, 142}},
      {&TForm1::Label5, "Label5", {8, 158}},     {&TForm1::Label6, "Label6", {48, 156}},
      {&TForm1::Label7, "Label7", {8, 174}},     {&TForm1::Label8, "Label8", {8, 188}},
      {&TForm1::Label9, "Label9", {8, 202}},     {&TForm1::Label10, "Label10", {8, 218}},
      {&TForm1::Label11, "Label11", {112, 216}}, {&TForm1::Label12, "Label12", {8, 234}},
      {&TForm1::Label13, "Label13", {8, 248}},   {&TForm1::Label14, "Label14", {8, 262}},
  };
  for (const auto& [label, name, place] : labels) {
    this->*label = FittedLabel(this, name, "", place);
    // Growing with their texts, they are drawn behind the buttons beside them, never over them.
    (this->*label)->lower();
  }
  Emphasise(*Label6, kFuchsia);
  Emphasise(*Label11, kBlue);
}

void TForm1::BuildLogArea() {
  Label21 = FittedLabel(this, "Label21", "Текущие операции:"_cpv, {464, 8});
  Panel2 = Panel(this, "Panel2", {464, 24, 225, 249});
  Panel3 = Panel(Panel2, "Panel3", {0, 0, 225, kEditHeight});
  Panel3->setFixedHeight(kEditHeight);
  ComboBox1 = Placed(new QComboBox(Panel3), "ComboBox1", {0, 0, 225, kEditHeight});
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setCompleter(nullptr);
  ComboBox1->setEditText(QStringLiteral("ComboBox1"));
  Panel3->hide();
  Memo1 = Memo(Panel2, "Memo1", {0, kEditHeight, 225, 228});
  Memo1->setReadOnly(true);
  HangWrappedLines(*Memo1);
  FollowEnd(*Memo1);
  auto* layout = new QVBoxLayout(Panel2);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel3);
  layout->addWidget(Memo1);
  Label20 = Placed(new ProgressStrip(this), "Label20", {0, 279, kClientWidth, 18});
}

void TForm1::BuildOptionArea() {
  Panel1 = Panel(this, "Panel1", {0, 297, kClientWidth, 187});
  Label22 = WrappedLabel(Panel1, "Label22", "Список файлов для выполнения операции в первую очередь:"_cpv,
                         {8, 8, 218, 26});
  Memo2 = Memo(Panel1, "Memo2", {8, 40, 220, 145});
  Label23 = WrappedLabel(Panel1, "Label23", "Список файлов для запрета выполнения операции:"_cpv,
                         {237, 8, 211, 26});
  Memo3 = Memo(Panel1, "Memo3", {237, 40, 220, 145});
  Label24 = CaptionAroundEdits(
      Panel1, "Label24",
      "Копировать файлы размером\r\nот"_cp + Blanks(22) + "до"_cp + Blanks(22) + "Мбайт"_cp,
      {464, 8, 187, 26});
  const OperationOptions defaults = DefaultOptions();
  Edit5 = Edit(Panel1, "Edit5", defaults.MinSizeMB, {480, 24, 57, kEditHeight});
  Edit6 = Edit(Panel1, "Edit6", defaults.MaxSizeMB, {560, 24, 57, kEditHeight});
  CheckBox1 = CheckBox(Panel1, "CheckBox1", "Копировать и/или удалять пустые папки"_cpv, {464, 48, 225, 17});
  CheckBox2 = CheckBox(Panel1, "CheckBox2", "Добавить порядковый номер"_cpv, {464, 64, 185, 17});
  Label25 = FittedLabel(Panel1, "Label25", "Разделитель:   Количество знаков:"_cpv, {464, 80});
  Edit7 = Edit(Panel1, "Edit7", defaults.NumberSeparator, {464, 96, 73, kEditHeight});
  Edit8 = Edit(Panel1, "Edit8", defaults.NumberDigits, {544, 96, 81, kEditHeight});
  const int digits = static_cast<int>(ParseInteger(defaults.NumberDigits));
  UpDown1 = Placed(new UpDown(*Edit8, kLeastDigits, kMostDigits, digits, Panel1), "UpDown1",
                   {625, 96, 16, kEditHeight});
  QWidget* const numbering[] = {Edit7, Edit8, UpDown1};
  for (QWidget* control : numbering)
    control->setEnabled(false);
  CheckBox3 = CheckBox(Panel1, "CheckBox3", "Удалить порядковый номер"_cpv, {464, 120, 185, 17});
  CheckBox4 = CheckBox(Panel1, "CheckBox4", "Копировать все файлы в конечную папку"_cpv, {464, 136, 233, 17});
  CheckBox5 = CheckBox(Panel1, "CheckBox5", "Сохранять результаты"_cpv, {464, 152, 161, 17});
  CheckBox6 = CheckBox(Panel1, "CheckBox6", "Заменять существующие файлы"_cpv, {464, 168, 209, 17});
}

void TForm1::ConnectHandlers() {
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  // A box ticked by the program applies the rule as a click does.
  connect(CheckBox2, &QCheckBox::toggled, this, &TForm1::CheckBox2Click);
  connect(CheckBox3, &QCheckBox::toggled, this, &TForm1::CheckBox3Click);
  // Only what the user picks or types: the program clears the selector's text without listing anything.
  connect(ComboBox1, &QComboBox::activated, this, [this] {
    // The categories are longer than the box: a picked one shows its start, where the edit would put its
    // cursor at the end and show "аботаны файлы из-за их повреждений:".
    ComboBox1->lineEdit()->home(false);
    ComboBox1Change();
  });
  connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, &TForm1::ComboBox1Change);
}

// The engine's state starts with no operation run, no close asked, and empty job and error lists.
void TForm1::FormCreate() {
  setWindowTitle(ToQt(MainWindowTitle(state_.ProgramFolder)));
  LoadSettings(state_, *this);
}

void TForm1::Timer1Timer() {
  Tick(state_, *this);
}

void TForm1::Button1Click() {
  std::string path;
  if (BrowseForFolder(this, kApplicationTitle, "Выберите исходную папку для выполнения операции:"_cpv,
                      path)) {
    Edit1->setText(ToQt(path));
  }
}

void TForm1::Button2Click() {
  std::string path;
  if (BrowseForFolder(this, kApplicationTitle, "Выберите конечную папку для выполнения операции:"_cpv,
                      path)) {
    Edit2->setText(ToQt(path));
  }
}

void TForm1::Button3Click() {
  StartOperation(state_, *this);
}

void TForm1::Button4Click() {
  const QString folder = QString::fromStdString(OsPath(state_.ProgramFolder).value_or(std::string()));
  QFileDialog dialog(this, ToQt(kApplicationTitle), folder);
  dialog.setObjectName(QStringLiteral("OpenDialog1"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  SetUpJobFileDialog(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  StartFromJobFile(state_, *this, FromQtPath(dialog.selectedFiles().first()));
}

void TForm1::Button5Click() {
  CancelOperation(state_, *this);
}

void TForm1::CheckBox2Click() {
  ApplyNumberingRule();
}

void TForm1::CheckBox3Click() {
  ApplyNumberingRule();
}

// The operation's log leaves the panel for good: the panel is the log.
void TForm1::ComboBox1Change() {
  ClearLog(state_, *this);
  const std::string category = FromQt(ComboBox1->currentText());
  if (category.empty()) return;
  for (const std::string& error : ErrorsOfCategory(state_.ErrorList, category))
    AppendToLog(state_, *this, error);
}

OperationOptions TForm1::Options() {
  OperationOptions options;
  if (RadioButton2->isChecked()) options.Mode = OperationMode::Move;
  if (RadioButton3->isChecked()) options.Mode = OperationMode::Delete;
  options.SourceFolder = FromQt(Edit1->text());
  options.DestinationFolder = FromQt(Edit2->text());
  options.ChunkSize = FromQt(Edit3->text());
  options.UpdateInterval = FromQt(Edit4->text());
  options.PriorityPatterns = MemoText(*Memo2);
  options.ForbiddenPatterns = MemoText(*Memo3);
  options.MinSizeMB = FromQt(Edit5->text());
  options.MaxSizeMB = FromQt(Edit6->text());
  options.EmptyFolders = CheckBox1->isChecked();
  options.AddNumber = CheckBox2->isChecked();
  options.RemoveNumber = CheckBox3->isChecked();
  options.NumberSeparator = FromQt(Edit7->text());
  options.NumberDigits = FromQt(Edit8->text());
  options.FlattenToDestination = CheckBox4->isChecked();
  options.SaveResults = CheckBox5->isChecked();
  options.ReplaceExisting = CheckBox6->isChecked();
  return options;
}

// The update interval and the two pattern fields stay open: they are read while the operation runs.
void TForm1::SetOptionsEnabled(bool enabled) {
  QWidget* const controls[] = {Edit1,        Edit2,        Edit3,       Edit5,     Edit6,     Edit7,
                               Edit8,        UpDown1,      Button1,     Button2,   Button3,   Button4,
                               CheckBox1,    CheckBox2,    CheckBox3,   CheckBox4, CheckBox5, CheckBox6,
                               RadioButton1, RadioButton2, RadioButton3};
  for (QWidget* control : controls)
    control->setEnabled(enabled);
}

void TForm1::ApplyNumberingRule() {
  const bool numbering = CheckBox2->isChecked() || CheckBox3->isChecked();
  Edit7->setEnabled(numbering);
  Edit8->setEnabled(Edit7->isEnabled());
  UpDown1->setEnabled(Edit7->isEnabled());
}

void TForm1::TurnSaveResultsOff() {
  CheckBox5->setChecked(false);
}

void TForm1::ShowOperationRunning() {
  SetOptionsEnabled(false);
  Panel3->setVisible(false);
  SetLogTitle("Текущие операции:"_cpv);
}

// The categories are longer than the box is wide: the list drops down as wide as the longest of them.
void TForm1::ShowOperationEnded(const std::vector<std::string_view>& error_categories) {
  ComboBox1->clear();
  ComboBox1->clearEditText();
  QAbstractItemView& list = *ComboBox1->view();
  list.setMinimumWidth(0);
  for (const std::string_view category : error_categories)
    ComboBox1->addItem(ToQt(category));
  if (!error_categories.empty()) {
    // Room for the frame and for a scroll bar, which thirteen categories would need.
    const int frame = 2 * list.frameWidth() + list.verticalScrollBar()->sizeHint().width();
    list.setMinimumWidth(list.sizeHintForColumn(0) + frame);
    // The box shows no category until the user picks one.
    ComboBox1->clearEditText();
    Panel3->setVisible(true);
    SetLogTitle("Ошибки работы с файлами и папками:"_cpv);
  }
  Label20->EraseBar();
  SetOptionsEnabled(true);
  ApplyNumberingRule();
}

void TForm1::ClearLogPanel() {
  Memo1->clear();
}

void TForm1::AppendToLogPanel(std::string_view text) {
  Memo1->appendPlainText(ToQtLines(text));
}

void TForm1::SetLogTitle(std::string_view title) {
  Label21->setText(ToQt(title));
  Label21->resize(FittedTextSize(Label21->font(), Label21->text()));
}

QLabel* TForm1::StatusLabel(StatusLine line) const {
  static constexpr QLabel* TForm1::*kLabels[] = {
      &TForm1::Label3,  &TForm1::Label4,  &TForm1::Label5,  &TForm1::Label6,
      &TForm1::Label7,  &TForm1::Label8,  &TForm1::Label9,  &TForm1::Label10,
      &TForm1::Label11, &TForm1::Label12, &TForm1::Label13, &TForm1::Label14,
  };
  return this->*kLabels[static_cast<std::size_t>(line)];
}

void TForm1::SetStatusLine(StatusLine line, const QString& text) {
  QLabel& label = *StatusLabel(line);
  if (label.text() == text) return;
  label.setText(text);
  label.resize(FittedTextSize(label.font(), text));
}

QString TForm1::FittedCurrentFile(std::string_view path) const {
  return ShortenedFromStart(ToQt(path), kCurrentFileLineWidth, Label6->font());
}

void TForm1::ShowProgress(const ProgressSnapshot& progress) {
  const std::array<std::string, kStatusLineCount> lines = StatusLinesOf(progress);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto line = static_cast<StatusLine>(i);
    SetStatusLine(line, line == StatusLine::Label6 ? FittedCurrentFile(lines[i]) : ToQt(lines[i]));
  }
  Label20->DrawBar(BarLength(progress, Label20->width()));
}

void TForm1::ClearProgress() {
  for (std::size_t i = 0; i < kStatusLineCount; ++i)
    SetStatusLine(static_cast<StatusLine>(i), QString());
}

void TForm1::StopTimer() {
  Timer1->stop();
}

void TForm1::StartTimer() {
  Timer1->start();
}

void TForm1::CloseMainWindow() {
  close();
}

void TForm1::ShowReview() {
  Form2->ShowReview();
}

bool TForm1::ExecuteMainList() {
  return Form2->ExecuteMainList();
}

ReadErrorPolicy TForm1::AskReadError(std::string_view source_path) {
  Form3->SetChunkSize(state_.Driver.Values.ChunkSize);
  return Form3->ShowReadErrorWindow(source_path);
}

ReadErrorPolicy TForm1::InitialReadErrorPolicy() {
  Form3->SetChunkSize(state_.Driver.Values.ChunkSize);
  return Form3->ResetReadErrorWindow();
}

bool TForm1::AskDeleteUnfinishedTarget(std::string_view target_path) {
  if (stop_requests_seen_ > 0) return true;
  return ui::MessageDialog(this, "", DeleteUnfinishedTargetQuestion(target_path), kYes, kNo, "", 3,
                           state_.ProgramFolder) == 1;
}

// A window closed without an answer scans, as "Да" does.
bool TForm1::AskRescanJobFolders() {
  return ui::MessageDialog(this, "", kRescanJobFoldersQuestion, kYes, kNo, "", 3, state_.ProgramFolder) != 2;
}

std::string TForm1::AskQuestionValue(std::string_view wording, std::string_view initial) {
  return ui::AskValue(this, "", QuestionValuePrompt(wording), initial, "", '\0');
}

void TForm1::ShowRefusal(std::string_view reason) {
  ui::ShowMessageText("", reason);
}

// A balloon in green with blue text at the window's top left corner, over the operation's radio buttons.
std::unique_ptr<Notice> TForm1::OpenScanNotice(std::string_view text) {
  const QPoint corner = frameGeometry().topLeft();
  return ui::OpenNotice(text, {{corner.x() + 3, corner.y() + 29}, {0, 255, 0}, {0, 0, 255}, 8, 4});
}

QLineEdit& TForm1::FieldEdit(SettingsField field) const {
  switch (field) {
    case SettingsField::Edit1:
      return *Edit1;
    case SettingsField::Edit2:
      return *Edit2;
    case SettingsField::Edit5:
      return *Edit5;
    case SettingsField::Edit6:
      return *Edit6;
    case SettingsField::Edit7:
      return *Edit7;
    default:
      return *Edit8;
  }
}

std::string TForm1::FieldText(SettingsField field) {
  if (field == SettingsField::Memo2) return MemoText(*Memo2);
  if (field == SettingsField::Memo3) return MemoText(*Memo3);
  return FromQt(FieldEdit(field).text());
}

void TForm1::SetFieldText(SettingsField field, std::string_view text) {
  if (field == SettingsField::Memo2) {
    Memo2->setPlainText(ToQtLines(text));
  } else if (field == SettingsField::Memo3) {
    Memo3->setPlainText(ToQtLines(text));
  } else {
    FieldEdit(field).setText(ToQt(text));
  }
}

void TForm1::SetBoxChecked(SettingsBox box, bool checked) {
  QCheckBox* const boxes[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6};
  boxes[static_cast<int>(box) - static_cast<int>(SettingsBox::CheckBox1)]->setChecked(checked);
}

void TForm1::SetDigitSpinnerPosition(std::int64_t position) {
  UpDown1->SetPosition(static_cast<int>(std::clamp<std::int64_t>(position, kLeastDigits, kMostDigits)));
}

bool TForm1::FormClose() {
  return RequestClose(state_);
}

void TForm1::SeeStopRequests(int count) {
  if (count == 0) return;
  if (QWidget* waiting = QApplication::activeModalWidget()) waiting->close();
  if (count == stop_requests_seen_) return;
  stop_requests_seen_ = count;
  close();
}

void TForm1::closeEvent(QCloseEvent* event) {
  event->setAccepted(FormClose());
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && Button3->isEnabled()) {
    Button3->click();
  } else {
    QWidget::keyPressEvent(event);
  }
}

}  // namespace copier::ui
