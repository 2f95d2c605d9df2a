// Marks a kind of window as open for as long as the guard lives, for the dialogs that refuse to open a
// second window of their kind while one is shown.
#pragma once

namespace copier::ui {

class OneAtATime {
 public:
  explicit OneAtATime(bool& open) : open_(open) { open_ = true; }
  OneAtATime(const OneAtATime&) = delete;
  OneAtATime& operator=(const OneAtATime&) = delete;
  ~OneAtATime() { open_ = false; }

 private:
  bool& open_;
};

}  // namespace copier::ui
