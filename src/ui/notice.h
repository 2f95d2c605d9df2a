// The floating notice: a speech balloon with a few lines of progress text, shown next to a window while a
// long step runs. It never takes the focus and stays until its owner destroys it.
#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/window_ops.h"

class QLabel;
class QWidget;

namespace copier::ui {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct ScreenPoint {
  int left = 0, top = 0;
};

struct NoticeStyle {
  ScreenPoint position;
  Rgb balloon;
  Rgb text_colour;
  int font_size = 8;
  int pointer_corner = 4;  // 4: no pointer
};

class tHint : public Notice {
 public:
  // A balloon colour or text colour of black, or a font size of 0 or less, takes its default: yellow, the
  // outline colour and 10 points. The notice shows at once.
  tHint(std::string_view text, const NoticeStyle& style);
  tHint(const tHint&) = delete;
  tHint& operator=(const tHint&) = delete;
  ~tHint() override;

  // Lays out and draws the notice again only when the text differs from the current one in its size; a
  // text of the same size replaces the old one in the balloon as it stands.
  void SetText(std::string_view text) override;

  const QWidget& Window() const { return *window_; }
  const QImage& Picture() const { return picture_; }

 private:
  void LayOut();

  std::string text_;
  ScreenPoint position_;
  QColor balloon_colour_;
  QColor text_colour_;
  int font_size_;
  int pointer_corner_;
  std::unique_ptr<QWidget> window_;
  QImage picture_;
  // Both belong to the window.
  QLabel* picture_label_ = nullptr;
  QLabel* text_label_ = nullptr;
};

// The window operation that opens a notice.
std::unique_ptr<Notice> OpenNotice(std::string_view text, const NoticeStyle& style);

}  // namespace copier::ui
