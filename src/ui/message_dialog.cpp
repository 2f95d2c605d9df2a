/*
 * Builds and runs the program's own modal message window and returns the number of the button
 * pressed. The three captions are squeezed first, and a file-wide flag held by a OneAtATime guard
 * turns a second call away while a window is open. A picture for the kind comes from a picture
 * store built for each call, and it is placed left of the wrapped text. The window is sized from
 * that text, and the buttons are centred below it. The kind's sound, when its file exists, starts
 * just before the window runs. ShowMessageText is the plain box with one OK.
 */
#include "ui/message_dialog.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSoundEffect>
#include <QUrl>
#include <algorithm>
#include <array>

#include "common/paths.h"
#include "engine/window_ops.h"
#include "platform/file_system.h"
#include "ui/one_at_a_time.h"
#include "ui/picture_store.h"
#include "ui/qt_text.h"
#include "ui/window_style.h"

namespace copier::ui {

namespace {

constexpr int kPictureSize = 32;
constexpr int kTextWrapWidth = 600;
constexpr int kMinimumClientWidth = 256;
constexpr int kMargin = 8;

// The picture is a pointer to a store member, so the look can be chosen before the store that
// holds the pictures exists; an empty sound means silence.
struct KindLook {
  const QPixmap TNewForm::*picture = nullptr;
  std::string_view sound;
};

// Kind 4, and any kind not listed, has neither picture nor sound.
KindLook LookOfKind(int kind) {
  switch (kind) {
    case 0:
      return {&TNewForm::Image3, "?:\\WINDOWS\\Media\\Windows XP - критическая ошибка.wav"_cpv};
    case 1:
      return {&TNewForm::Image4, "?:\\WINDOWS\\Media\\Windows XP - ошибка.wav"_cpv};
    case 2:
      return {&TNewForm::Image2, "?:\\WINDOWS\\Media\\notify.wav"_cpv};
    case 3:
      return {&TNewForm::Image5, "?:\\WINDOWS\\Media\\Windows XP - восклицание.wav"_cpv};
    default:
      return {};
  }
}

using Captions = std::array<std::string_view, 3>;

// Empty captions can only end up trailing. {"A", "", "C"} becomes {"A", "C", ""}, and {"", "B",
// ""} becomes {"B", "", ""}.
Captions SqueezeCaptions(Captions captions) {
  if (std::ranges::all_of(captions, [](std::string_view caption) { return caption.empty(); })) {
    captions[0] = " ";
  }
  // This ends because the check above leaves at least one caption non-empty, and at most two
  // shifts bring it to the front.
  while (captions[0].empty())
    captions = {captions[1], captions[2], {}};
  if (captions[1].empty()) captions = {captions[0], captions[2], {}};
  return captions;
}

// The label sits at the top margin, sized to fit its text. It is returned so that the caller can
// size the window from its geometry.
QLabel* AddText(QDialog& window, std::string_view text, int left) {
  auto* label = new QLabel(ToQtLines(text), &window);
  label->setObjectName(QStringLiteral("Label"));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(
      QRect(QPoint(left, kMargin), FittedTextSize(label->font(), label->text(), kTextWrapWidth)));
  return label;
}

// Lays the buttons out centred by whole halves of the client width; returns their bottom edge.
int AddButtons(QDialog& window, const Captions& captions, int client_width, int top) {
  // The captions are squeezed, so any empty ones are trailing. With W the button width, two
  // buttons start at client/2 - W - 5 and span 2W + 8, so their centre lies 1 pixel left of the
  // middle. With three buttons the centre lies 2 pixels left of it.
  int left = client_width / 2 - kButtonWidth / 2;
  for (std::size_t i = 1; i < captions.size(); ++i) {
    if (!captions[i].empty()) left -= kButtonWidth / 2 + 5;
  }
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (captions[i].empty()) continue;
    const int number = static_cast<int>(i) + 1;
    auto* button = new QPushButton(ToQt(captions[i]), &window);
    button->setObjectName(QStringLiteral("Button%1").arg(number));
    button->setGeometry(left, top, kButtonWidth, kButtonHeight);
    button->setDefault(number == 1);
    // Button N ends exec with result N. The window outlives its child buttons, so capturing it by
    // reference holds.
    QObject::connect(button, &QPushButton::clicked, &window, [&window, number] { window.done(number); });
    left += kButtonWidth + kMargin;
  }
  return top + kButtonHeight;
}

// Any failure to load or play leaves the dialog silent; the sound stops when the dialog goes.
void PlaySound(QDialog& window, int kind, std::string_view program_folder) {
  // There is no sound when the kind has none or when its file is not found.
  const QString file = MessageSoundFile(kind, program_folder);
  if (file.isEmpty()) return;
  auto* sound = new QSoundEffect(&window);
  sound->setSource(QUrl::fromLocalFile(file));
  sound->play();
}

// Only message windows share this flag. It is set for as long as the guard in MessageDialog lives.
bool message_window_open = false;

}  // namespace

int MessageDialog(QWidget* parent, std::string_view title, std::string_view text, std::string_view caption1,
                  std::string_view caption2, std::string_view caption3, int kind,
                  std::string_view program_folder) {
  const Captions captions = SqueezeCaptions({caption1, caption2, caption3});
  // A second message window is refused with the same result as a close.
  if (message_window_open) return 3;
  const OneAtATime open(message_window_open);

  QDialog window(parent);
  window.setWindowTitle(ToQt(title.empty() ? kApplicationTitle : title));
  window.setFont(WindowFont());

  const TNewForm store;
  const KindLook look = LookOfKind(kind);
  auto* picture = new QLabel(&window);
  picture->setObjectName(QStringLiteral("Image"));
  picture->setGeometry(kMargin, kMargin, kPictureSize, kPictureSize);
  // Any unlisted kind other than 4 keeps an empty, visible 32-pixel space before the text.
  if (look.picture != nullptr) picture->setPixmap(store.*look.picture);
  picture->setVisible(kind != 4);

  const QLabel* label =
      AddText(window, text, kind == 4 ? kMargin : picture->geometry().right() + 1 + kMargin);
  // The width is at least 256. For example, with the picture the text starts at 8 + 32 + 8 = 48;
  // at its widest, 600, its right edge is 647, which gives a client width of 656.
  const int client_width = std::max(kMinimumClientWidth, label->geometry().right() + 1 + kMargin);
  // The buttons start a margin below whichever ends lower, the text or the picture. With a
  // 16-pixel line at top 8, the text's bottom edge is 24 and the picture's is 40, so the buttons
  // start at 48.
  const int buttons_top =
      std::max(label->geometry().bottom() + 1, picture->geometry().bottom() + 1) + kMargin;
  const int buttons_bottom = AddButtons(window, captions, client_width, buttons_top);
  window.setFixedSize(client_width, buttons_bottom + kMargin);
  CentreOnScreen(window);

  PlaySound(window, kind, program_folder);
  const int result = window.exec();
  // A close without a button, such as the close box, ends exec with 0, which is reported as 3.
  return result >= 1 && result <= 3 ? result : 3;
}

void ShowMessageText(std::string_view title, std::string_view text) {
  QMessageBox box(QMessageBox::NoIcon, ToQt(title.empty() ? kApplicationTitle : title), ToQtLines(text),
                  QMessageBox::Ok);
  box.exec();
}

// The kind's sound path is resolved against the program folder. It yields the empty text if it
// cannot be turned into a system path or is not an existing file.
QString MessageSoundFile(int kind, std::string_view program_folder) {
  const std::string_view sound = LookOfKind(kind).sound;
  if (sound.empty()) return {};
  const auto os_path = OsPath(ResolveDrivePath(program_folder, sound));
  if (!os_path) return {};
  const QFileInfo file(QString::fromStdString(*os_path));
  return file.isFile() ? file.absoluteFilePath() : QString();
}

}  // namespace copier::ui
