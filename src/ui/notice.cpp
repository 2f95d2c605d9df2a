#include "ui/notice.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "ui/balloon_drawing.h"
#include "ui/qt_text.h"
#include "ui/window_style.h"

namespace copier::ui {

namespace {

constexpr int kDefaultFontSize = 10;
constexpr QRgb kDefaultBalloonColour = qRgb(255, 255, 0);

// Black would vanish into the see-through colour, so it stands for the default.
QColor ColourOrDefault(const Rgb& colour, QRgb default_colour) {
  return colour == Rgb{} ? QColor(default_colour) : QColor(colour.red, colour.green, colour.blue);
}

std::unique_ptr<QWidget> MakeNoticeWindow() {
  auto window =
      std::make_unique<QWidget>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                             Qt::WindowDoesNotAcceptFocus);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setFocusPolicy(Qt::NoFocus);
  return window;
}

}  // namespace

tHint::tHint(std::string_view text, const NoticeStyle& style)
    : text_(text),
      position_(style.position),
      balloon_colour_(ColourOrDefault(style.balloon, kDefaultBalloonColour)),
      text_colour_(ColourOrDefault(style.text_colour, kOutlineColour)),
      font_size_(style.font_size > 0 ? style.font_size : kDefaultFontSize),
      pointer_corner_(style.pointer_corner),
      window_(MakeNoticeWindow()) {
  picture_label_ = new QLabel(window_.get());
  picture_label_->setObjectName(QStringLiteral("Picture"));
  text_label_ = new QLabel(window_.get());
  text_label_->setObjectName(QStringLiteral("Text"));
  text_label_->setFont(WindowFont(font_size_));
  QPalette colours = text_label_->palette();
  colours.setColor(QPalette::WindowText, text_colour_);
  colours.setColor(QPalette::Window, balloon_colour_);
  text_label_->setPalette(colours);
  text_label_->setAutoFillBackground(true);
  text_label_->raise();
  LayOut();
}

tHint::~tHint() = default;

// A scan refreshes its notice as often as every millisecond. A text of the same size keeps the balloon,
// its mask and its place, so such a refresh costs the text alone; only a change of size draws it again.
void tHint::SetText(std::string_view text) {
  if (text == text_) return;
  text_ = text;
  const QString shown = ToQtLines(text_);
  if (FittedTextSize(text_label_->font(), shown) != text_label_->size()) {
    LayOut();
    return;
  }
  text_label_->setText(shown);
  text_label_->repaint();
}

void tHint::LayOut() {
  window_->move(position_.left, position_.top);
  text_label_->setText(ToQtLines(text_));
  const QSize text_size = FittedTextSize(text_label_->font(), text_label_->text());

  const int my = pointer_corner_ == 0 || pointer_corner_ == 2 ? 20 : 5;
  const BalloonShape shape{std::max(text_size.width() + 5, 20), text_size.height() + my, my, pointer_corner_};
  text_label_->setGeometry(QRect(QPoint(5, my), text_size));
  const QSize client(shape.width + 10, 2 * my + shape.height + 15);
  window_->setFixedSize(client);

  // Kept on screen at the right and bottom edges only, as the notice has always been.
  const QScreen& screen = *QGuiApplication::primaryScreen();
  const int rightmost = screen.geometry().width() - client.width();
  const int lowest = screen.availableGeometry().height() - client.height();
  window_->move(std::min(window_->x(), rightmost), std::min(window_->y(), lowest));

  picture_ = DrawBalloon(shape, balloon_colour_.rgb());
  picture_label_->setPixmap(QPixmap::fromImage(picture_));
  picture_label_->setGeometry(QRect(QPoint(0, 0), client));
  // The mask image marks the black pixels, and a bitmap made from it leaves exactly those out.
  window_->setMask(QBitmap::fromImage(picture_.createMaskFromColor(kTransparentKey, Qt::MaskInColor)));

  window_->show();
  window_->raise();
  window_->repaint();
}

std::unique_ptr<Notice> OpenNotice(std::string_view text, const NoticeStyle& style) {
  return std::make_unique<tHint>(text, style);
}

}  // namespace copier::ui
