// The picture store that the message dialogs and the author window borrow from. The pictures are drawn by
// the program itself, so it carries no image files.
#pragma once

#include <QPixmap>

namespace copier::ui {

class TNewForm {
 public:
  TNewForm();

  const QPixmap Image1;  // 205 x 256, the author picture
  const QPixmap Image2;  // 32 x 32, notification
  const QPixmap Image3;  // 32 x 32, critical error
  const QPixmap Image4;  // 32 x 32, error
  const QPixmap Image5;  // 32 x 32, exclamation
};

}  // namespace copier::ui
