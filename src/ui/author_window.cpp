#include "ui/author_window.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "platform/cp1251.h"
#include "platform/system.h"
#include "ui/picture_store.h"
#include "ui/qt_text.h"
#include "ui/window_style.h"

namespace copier::ui {

namespace {

constexpr int kPollInterval = 10;
constexpr double kPatience = 5000;
constexpr int kWindowWidth = 400;
constexpr int kCloseButtonWidth = 100;

// A key of the sequence: its letter on a Latin layout and on the Russian layout, which lie on the same
// key, so the sequence works whichever layout is on. Digits are the same on both, and the keypad's digits
// give the same key codes as the main row's.
struct SequenceKey {
  int latin;
  int russian;
};

constexpr SequenceKey kChordLetter = {Qt::Key_Q, u'Й'};
constexpr std::array<SequenceKey, 14> kSequence = {{
    {Qt::Key_F, u'А'},
    {Qt::Key_O, u'Щ'},
    {Qt::Key_T, u'Е'},
    {Qt::Key_O, u'Щ'},
    {Qt::Key_A, u'Ф'},
    {Qt::Key_V, u'М'},
    {Qt::Key_T, u'Е'},
    {Qt::Key_O, u'Щ'},
    {Qt::Key_R, u'К'},
    {Qt::Key_3, Qt::Key_3},
    {Qt::Key_1, Qt::Key_1},
    {Qt::Key_4, Qt::Key_4},
    {Qt::Key_1, Qt::Key_1},
    {Qt::Key_5, Qt::Key_5},
}};

bool Held(const HeldKeys& keys, SequenceKey key) {
  return keys.IsHeld(key.latin) || keys.IsHeld(key.russian);
}

// Esc alone must not close it, as a dialog's Esc would.
class AuthorWindow : public QDialog {
 public:
  AuthorWindow(const HeldKeys& keys, const QPixmap& picture);

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() != Qt::Key_Escape) QDialog::keyPressEvent(event);
  }
};

AuthorWindow::AuthorWindow(const HeldKeys& keys, const QPixmap& picture) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setObjectName(QStringLiteral("FotoAutor"));
  setWindowTitle(ToQt("Об авторе"_cpv));
  setFont(WindowFont());
  setFixedSize(kWindowWidth, picture.height());

  auto* image = new QLabel(this);
  image->setObjectName(QStringLiteral("Image1"));
  image->setPixmap(picture);
  image->setGeometry(width() - picture.width(), 0, picture.width(), picture.height());

  auto* button = new QPushButton(ToQt("Исчезни!"_cpv), this);
  button->setObjectName(QStringLiteral("Button1"));
  button->setGeometry(image->x() / 2 - kCloseButtonWidth / 2, height() - 10 - kButtonHeight,
                      kCloseButtonWidth, kButtonHeight);
  button->setDefault(true);
  connect(button, &QPushButton::clicked, this, &QDialog::accept);

  auto* text =
      new QLabel(ToQtLines("Копирование файлов\r\n\r\nПрограмма копирует, перемещает и удаляет "
                           "папки с файлами и не теряет ни байта, даже там, где диск не читается.\r\n\r\n"
                           "Спасибо, что нашли эту страничку!"_cpv),
                 this);
  text->setObjectName(QStringLiteral("Text"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  text->setGeometry(8, 8, image->x() - 16, button->y() - 16);

  auto* shortcut = new QTimer(this);
  connect(shortcut, &QTimer::timeout, this, [this, &keys] {
    if (keys.IsHeld(Qt::Key_Shift) && keys.IsHeld(Qt::Key_Escape)) accept();
  });
  shortcut->start(kPollInterval);
  CentreOnScreen(*this);
}

}  // namespace

tFotoAutor::tFotoAutor(Clock clock) : clock_(std::move(clock)), last_progress_(clock_()) {
  KeySequenceWatcher = new QTimer(this);
  connect(KeySequenceWatcher, &QTimer::timeout, this, &tFotoAutor::KeySequenceWatcherTimer);
  KeySequenceWatcher->start(kPollInterval);
}

tFotoAutor::tFotoAutor() : tFotoAutor(MonotonicMilliseconds) {}

bool tFotoAutor::SequenceKeyHeld(std::size_t key) const {
  return Held(keys_, kSequence[key - 1]);
}

// A wrong key only wastes time; a pause of 5 seconds anywhere starts everything over.
void tFotoAutor::KeySequenceWatcherTimer() {
  const double now = clock_();
  if (keys_.IsHeld(Qt::Key_Shift) && Held(keys_, kChordLetter)) {
    flags_[0] = true;
    last_progress_ = now;
  }
  if (now - last_progress_ >= kPatience) {
    flags_.fill(false);
    return;
  }
  for (std::size_t k = 1; k < flags_.size(); ++k) {
    const bool earlier_done = std::all_of(flags_.begin(), flags_.begin() + static_cast<std::ptrdiff_t>(k),
                                          [](bool flag) { return flag; });
    if (SequenceKeyHeld(k) && earlier_done) {
      flags_[k] = true;
      last_progress_ = now;
    }
  }
  if (!std::all_of(flags_.begin(), flags_.end(), [](bool flag) { return flag; })) return;
  flags_.fill(false);
  KeySequenceWatcher->stop();
  ShowAuthorWindow(keys_);
  KeySequenceWatcher->start();
}

// The picture store is made for the showing and released with the window.
void ShowAuthorWindow(const HeldKeys& keys) {
  const TNewForm store;
  AuthorWindow window(keys, store.Image1);
  window.exec();
}

}  // namespace copier::ui
