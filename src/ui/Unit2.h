// The review window: the job's files in three lists side by side (handled first, the main list, left
// out) between the scan and the transfer. The user moves files between neighbouring lists, chooses whether
// the main list runs, may save the job as a job file, and executes or cancels. It lives as long as the
// main window and is shown once per operation; the outcome reaches the job list only through the
// engine's review (ExecuteReview, CancelReview).
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "engine/engine_state.h"
#include "engine/review.h"
#include "engine/review_moves.h"

class QCheckBox;
class QLabel;
class QListView;
class QPushButton;

namespace copier::ui {

class TForm2 : public QDialog {
 public:
  explicit TForm2(EngineState& state, QWidget* parent = nullptr);

  // The window operation: fills the lists from the job list and shows the window modally until the user
  // executes or cancels. The caller stops the tick timer around it.
  void ShowReview();
  // Whether the main list is to be handled, as the check box stood when the window closed.
  bool ExecuteMainList() const;

  // Empties and refills the three lists and their hints from the job list, and ticks the box unless a
  // file is to be handled first.
  void FormShow();

  // A list's hint (its tooltip) becomes the text of its selected item, or nothing.
  void ListBox1Click();
  void ListBox2Click();
  void ListBox3Click();

  // Single moves of the selected item: priority to main, main to priority, forbidden to main (dropping
  // the verdict in parentheses), main to forbidden. Double clicks in the lists do 1, 7 and 5.
  void Button1Click();
  void Button3Click();
  void Button5Click();
  void Button7Click();
  // Bulk moves of every file item, in the same directions as 1, 3, 5 and 7.
  void Button2Click();
  void Button4Click();
  void Button6Click();
  void Button8Click();
  // Save as a job file; the window stays open.
  void Button9Click();
  // Execute, then close.
  void Button10Click();
  // Cancel the operation, then close.
  void Button11Click();

  const ReviewLists& Lists() const { return lists_; }

  // Owned by the window.
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QListView* ListBox1;
  QListView* ListBox2;
  QListView* ListBox3;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  QPushButton* Button5;
  QPushButton* Button6;
  QPushButton* Button7;
  QPushButton* Button8;
  QCheckBox* CheckBox1;
  QPushButton* Button9;
  QPushButton* Button10;
  QPushButton* Button11;

 private:
  // The window has no close box; a close request from the system cancels, as "Отмена" does. Escape
  // does nothing.
  void closeEvent(QCloseEvent* event) override;
  void reject() override {}

  void SingleMoveBetween(QListView& from, LineList& source, QListView& to, LineList& target, ItemText text);
  void BulkMoveBetween(QListView& from, LineList& source, QListView& to, LineList& target, ItemText text);
  // Runs a change of two lists' items, keeping where each view was scrolled to.
  void ChangeLists(QListView& first, QListView& second, const std::function<void()>& change);
  void RefreshHints();
  std::optional<std::string> ChooseJobFile();

  EngineState& state_;
  ReviewLists lists_;
};

}  // namespace copier::ui
