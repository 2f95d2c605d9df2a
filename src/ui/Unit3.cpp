#include "ui/Unit3.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <string>

#include "common/formatting.h"
#include "engine/read_error_policy.h"
#include "platform/cp1251.h"
#include "ui/qt_text.h"
#include "ui/shortened_text.h"
#include "ui/window_style.h"

namespace copier::ui {

namespace {

constexpr int kNumberEditWidth = 33;
constexpr int kCaptionLeft = 8;
constexpr int kClassicBlanks = 12;

QLabel* FittedLabel(QWidget& window, const QString& text, QPoint position) {
  auto* label = new QLabel(text, &window);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(QRect(position, FittedTextSize(label->font(), text)));
  return label;
}

QLineEdit* NumberEdit(QWidget& window, int left, int top) {
  auto* edit = new QLineEdit(QStringLiteral("1"), &window);
  edit->setGeometry(left, top, kNumberEditWidth, kEditHeight);
  return edit;
}

// Twelve blanks of the classic font left the skip field room after "Пропускать"; this font's blanks are
// narrower, and the field covered the first letter of "байт". The caption gets as many blanks as the field
// needs with one to spare on either side, and the field lies where they begin.
struct SkipCaption {
  QString text;
  int field_left = 0;
};

SkipCaption MakeSkipCaption(const QFont& font) {
  const QFontMetrics metrics(font);
  const QString lead = ToQt("Пропускать"_cpv);
  const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
  QString gap(kClassicBlanks, QLatin1Char(' '));
  while (metrics.horizontalAdvance(lead + gap) - metrics.horizontalAdvance(lead) <
         kNumberEditWidth + 2 * blank)
    gap += QLatin1Char(' ');
  return {lead + gap +
              ToQtLines("байт, если программа не читает файл,\r\n\r\nи заменять их пустыми \"байтами\" (для "
                        "сохранения\r\nразмера файла)"_cpv),
          kCaptionLeft + metrics.horizontalAdvance(lead) + blank};
}

QPushButton* Button(QWidget& window, const QString& caption, int left) {
  auto* button = new QPushButton(caption, &window);
  button->setGeometry(left, 144, kButtonWidth, kButtonHeight);
  return button;
}

}  // namespace

TForm3::TForm3(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(ToQt(kApplicationTitle));
  setFont(WindowFont());
  setFixedSize(307, 178);

  Label1 = FittedLabel(*this, {}, {kCaptionLeft, 8});
  const SkipCaption caption = MakeSkipCaption(font());
  Label2 = new QLabel(caption.text, this);
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Our font runs a little wider than the design's: the label grows to its first line rather than cut it.
  Label2->setGeometry(kCaptionLeft, 40, std::max(292, FittedTextSize(font(), caption.text).width()), 52);
  Edit1 = NumberEdit(*this, caption.field_left, 40);
  CheckBox1 = new QCheckBox(ToQt("Повторно выводить это окно в случае возникновения"_cpv), this);
  CheckBox1->setGeometry(8, 104, 297, 17);
  CheckBox1->setChecked(true);
  Edit2 = NumberEdit(*this, 24, 120);
  Label3 = FittedLabel(*this, ToQt("ошибок"_cpv), {64, 120});
  Button1 = Button(*this, QStringLiteral("OK"), 72);
  Button1->setDefault(true);
  Button2 = Button(*this, ToQt("Отмена"_cpv), 160);

  setTabOrder(Edit1, CheckBox1);
  setTabOrder(CheckBox1, Edit2);
  setTabOrder(Edit2, Button1);
  setTabOrder(Button1, Button2);
  connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
  connect(CheckBox1, &QCheckBox::toggled, this, &TForm3::CheckBox1Click);
  CentreOnScreen(*this);
}

// The file's name is what the user decides on: a path too long for the window gives up its start, and the
// whole of it shows when the label is pointed at.
ReadErrorPolicy TForm3::ShowReadErrorWindow(std::string_view source_path) {
  const QString path = ToQt(source_path);
  const int width = this->width() - 2 * kCaptionLeft;
  Label1->setText(ToQt("Ошибка копирования файла:"_cpv) + QLatin1Char('\n') +
                  ShortenedFromStart(path, width, Label1->font()));
  Label1->setToolTip(path);
  Label1->resize(FittedTextSize(Label1->font(), Label1->text()));
  Edit1->setFocus();
  exec();
  return policy_;
}

ReadErrorPolicy TForm3::ResetReadErrorWindow() {
  policy_.BridgeReadErrors = true;
  CheckBox1->setChecked(true);
  Edit1->setText(QStringLiteral("1"));
  Edit2->setText(QStringLiteral("1"));
  ApplyReadErrorWindow();
  return policy_;
}

void TForm3::ApplyReadErrorWindow() {
  policy_.SkipSize = ClampSkipSize(ParseInteger(FromQt(Edit1->text())), chunk_size_);
  Edit1->setText(QString::number(policy_.SkipSize));
  policy_.ErrorsUntilPrompt = ClampErrorsUntilPrompt(ParseInteger(FromQt(Edit2->text())));
  Edit2->setText(QString::number(policy_.ErrorsUntilPrompt));

  policy_.PromptAgain = CheckBox1->isChecked();
  if (isVisible()) accept();
}

void TForm3::Button1Click() {
  ApplyReadErrorWindow();
}

void TForm3::Button2Click() {
  policy_.BridgeReadErrors = false;
  ApplyReadErrorWindow();
}

void TForm3::CheckBox1Click() {
  Edit2->setEnabled(CheckBox1->isChecked());
}

}  // namespace copier::ui
