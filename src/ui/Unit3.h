// The read-error window: how many unreadable bytes are skipped and written as zero bytes per read error,
// after how many errors the window comes back, or whether bridging stops. It lives as long as the main
// window and is only shown and hidden; its fields keep their texts between showings.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string_view>

#include "engine/window_ops.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace copier::ui {

class TForm3 : public QDialog {
 public:
  explicit TForm3(QWidget* parent = nullptr);

  // The transfer's chunk size, the upper bound of the bytes skipped per error.
  void SetChunkSize(std::int64_t chunk_size) { chunk_size_ = chunk_size; }

  // Shown modally for the file that could not be read; returns the user's choice.
  ReadErrorPolicy ShowReadErrorWindow(std::string_view source_path);
  // Bridging on, the window to come back after every error, one byte skipped; nothing is shown.
  ReadErrorPolicy ResetReadErrorWindow();

  // Takes both fields into the policy within their bounds, shows the values used and closes the window.
  void ApplyReadErrorWindow();
  void Button1Click();
  // Bridging stops for the rest of the operation; the fields are taken as by OK.
  void Button2Click();
  void CheckBox1Click();

  const ReadErrorPolicy& Policy() const { return policy_; }

  // Owned by the window.
  QLabel* Label1;
  QLabel* Label2;
  QLineEdit* Edit1;
  QCheckBox* CheckBox1;
  QLineEdit* Edit2;
  QLabel* Label3;
  QPushButton* Button1;
  QPushButton* Button2;

 private:
  // Esc, Alt+F4 and a window manager's close box act as "Отмена", so the policy is always applied.
  void reject() override { Button2Click(); }

  ReadErrorPolicy policy_;
  std::int64_t chunk_size_ = ParseOptionValues(DefaultOptions()).ChunkSize;
};

}  // namespace copier::ui
