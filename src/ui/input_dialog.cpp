/*
 * Builds a modal window with one wrapped label and one edit per field, stacked top to bottom. The
 * number of fields is the length of the longest of the labels, masks and initial texts, and never
 * less than one. Every edit takes the width of the widest label, at least 200 pixels. OK closes
 * the window only when some edit holds text; otherwise it shows a message and the window stays
 * open. AskValue wraps this for a single field and returns its one answer.
 */
#include "ui/input_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "common/strings.h"
#include "engine/window_ops.h"
#include "ui/message_dialog.h"
#include "ui/one_at_a_time.h"
#include "ui/qt_text.h"
#include "ui/window_style.h"

namespace copier::ui {

namespace {

constexpr int kMargin = 8;
constexpr int kLabelWrapWidth = 700;
constexpr int kLeastEditWidth = 200;

std::string_view EntryAt(const LineList& list, std::size_t field) {
  // A list shorter than the field count yields empty text for the missing fields.
  return field < list.size() ? std::string_view(list[field]) : std::string_view();
}

std::size_t FieldCount(const InputFields& fields) {
  // Example: 2 labels, 3 masks and no initial texts give 3 fields, the third with an empty label
  // and an empty text.
  return std::max({fields.labels.size(), fields.masks.size(), fields.initial_texts.size(), std::size_t{1}});
}

struct Field {
  QLineEdit* edit;
  int label_width;
};

// Adds the field's label at `top` and its edit below it.
Field AddField(QDialog& window, const InputFields& fields, std::size_t field, int top) {
  auto* label = new QLabel(ToQtLines(EntryAt(fields.labels, field)), &window);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(
      QRect(QPoint(kMargin, top), FittedTextSize(label->font(), label->text(), kLabelWrapWidth)));

  auto* edit = new QLineEdit(&window);
  edit->setObjectName(QStringLiteral("Edit%1").arg(field));
  // Only whether the character is NUL matters. Any other character turns on password echo, and the
  // edit then shows its own echo character, not this one.
  if (field < fields.password_characters.size() && fields.password_characters[field] != '\0') {
    edit->setEchoMode(QLineEdit::Password);
  }
  edit->setInputMask(ToQt(EntryAt(fields.masks, field)));
  edit->setText(ToQt(EntryAt(fields.initial_texts, field)));
  // bottom() + 1 is the first row below the label. The width set here is provisional until the
  // loop in InputDialog resizes every edit.
  edit->setGeometry(kMargin, label->geometry().bottom() + 1 + kMargin, kLeastEditWidth, kEditHeight);
  label->setBuddy(edit);
  return {edit, label->width()};
}

bool AnyTyped(const std::vector<QLineEdit*>& edits) {
  return std::ranges::any_of(edits, [](const QLineEdit* edit) { return !edit->text().isEmpty(); });
}

bool input_window_open = false;

}  // namespace

void InputDialog(QWidget* parent, std::string_view title, const InputFields& fields, LineList& answers) {
  // While another input window is open, this returns without clearing the answers, so the caller's
  // list is left as it was.
  if (input_window_open) return;
  const OneAtATime open(input_window_open);

  QDialog window(parent);
  window.setWindowTitle(ToQt(title.empty() ? kApplicationTitle : title));
  window.setFont(WindowFont());

  std::vector<QLineEdit*> edits;
  int edit_width = kLeastEditWidth;
  int top = kMargin;
  for (std::size_t field = 0; field < FieldCount(fields); ++field) {
    const Field added = AddField(window, fields, field, top);
    edit_width = std::max(edit_width, added.label_width);
    top = added.edit->geometry().bottom() + 1 + kMargin;
    edits.push_back(added.edit);
  }
  // Resizing waits until after the loop, because the widest label is known only once every field
  // has been added.
  for (QLineEdit* edit : edits)
    edit->resize(edit_width, kEditHeight);
  const int client_width = edit_width + 2 * kMargin;

  auto* ok = new QPushButton(QStringLiteral("OK"), &window);
  ok->setObjectName(QStringLiteral("OkButton"));
  ok->setDefault(true);
  // The two buttons sit centred, 8 pixels apart, just below the last edit.
  ok->setGeometry(client_width / 2 - kButtonWidth - 4, top, kButtonWidth, kButtonHeight);
  auto* cancel = new QPushButton(ToQt("Отмена"_cpv), &window);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  cancel->setGeometry(client_width / 2 + 4, top, kButtonWidth, kButtonHeight);
  QObject::connect(ok, &QPushButton::clicked, &window, [&window, &edits] {
    // Text in any single edit is enough; the other fields may stay empty.
    if (AnyTyped(edits)) {
      window.accept();
    } else {
      ShowMessageText({}, "Пожалуйста, введите требуемые данные!"_cpv);
    }
  });
  QObject::connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);
  window.setFixedSize(client_width, top + kButtonHeight + kMargin);
  CentreOnScreen(window);

  const bool accepted = window.exec() == QDialog::Accepted;
  // The answers are cleared before the check, so a cancel leaves an empty list.
  answers.clear();
  if (!accepted) return;
  for (const QLineEdit* edit : edits)
    answers.push_back(TrimSpaces(FromQt(edit->text())));
}

std::string AskValue(QWidget* parent, std::string_view title, std::string_view prompt,
                     std::string_view initial, std::string_view edit_mask, char password_character) {
  // A NUL password character gives a one-character string holding '\0', which AddField reads as no
  // password.
  const InputFields fields{{std::string(prompt)},
                           std::string(1, password_character),
                           {std::string(edit_mask)},
                           {std::string(initial)}};
  LineList answers;
  InputDialog(parent, title, fields, answers);
  // This returns an empty string on a cancel or while another window is open. It also returns one
  // after OK when the field held only blanks, which TrimSpaces removes.
  return answers.empty() ? std::string() : answers.front();
}

}  // namespace copier::ui
