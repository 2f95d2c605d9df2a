// The main window: the user picks the operation and the two folders, sets the options, starts an
// operation or opens a job file, follows the status lines, the log and the bar, cancels, and after an
// operation lists the failures of a category. It owns the engine's state for the program's lifetime, is
// the engine's window operations, and its 10 ms timer drives the operation.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_state.h"
#include "engine/settings_file.h"
#include "engine/window_ops.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace copier::ui {

class ProgressStrip;
class TForm2;
class TForm3;
class UpDown;

class TForm1 : public QWidget, public WindowOperations, public SettingsControls {
 public:
  // Builds the window, runs FormCreate, then creates the review and read-error windows hidden. The
  // settings, the results files and the fault log go to the program folder.
  explicit TForm1(std::string program_folder);
  ~TForm1() override;

  EngineState& State() { return state_; }

  // Event handlers.
  void FormCreate();
  // The close box, the system menu and the cancel button while idle: whether the window may close now,
  // which the driver decides.
  bool FormClose();
  // Requests from outside to stop the program (a termination request, a lost terminal), counted so far:
  // each new one is a press of the close box, so the first cancels a running operation and then closes
  // the window, and the next closes it at once. Once one came, a window that waits for the user closes
  // as its cancel does, and an unfinished file is deleted unasked.
  void SeeStopRequests(int count);
  void Timer1Timer();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void CheckBox2Click();
  void CheckBox3Click();
  void ComboBox1Change();

  // Window operations of the main window.
  OperationOptions Options() override;
  void TurnSaveResultsOff() override;
  void ShowOperationRunning() override;
  void ShowOperationEnded(const std::vector<std::string_view>& error_categories) override;
  void ClearLogPanel() override;
  void AppendToLogPanel(std::string_view text) override;
  void ShowProgress(const ProgressSnapshot& progress) override;
  void ClearProgress() override;
  void StopTimer() override;
  void StartTimer() override;
  void CloseMainWindow() override;

  // The review and read-error windows, the dialogs and the notice.
  void ShowReview() override;
  bool ExecuteMainList() override;
  ReadErrorPolicy AskReadError(std::string_view source_path) override;
  ReadErrorPolicy InitialReadErrorPolicy() override;
  bool AskDeleteUnfinishedTarget(std::string_view target_path) override;
  bool AskRescanJobFolders() override;
  std::string AskQuestionValue(std::string_view wording, std::string_view initial) override;
  void ShowRefusal(std::string_view reason) override;
  std::unique_ptr<Notice> OpenScanNotice(std::string_view text) override;

  // The separator and digit fields are enabled exactly when a numbering box is ticked.
  void ApplyNumberingRule();

  // The controls that the settings file fills.
  std::string FieldText(SettingsField field) override;
  void SetFieldText(SettingsField field, std::string_view text) override;
  void SetBoxChecked(SettingsBox box, bool checked) override;
  void SetDigitSpinnerPosition(std::int64_t position) override;

  QLabel* StatusLabel(StatusLine line) const;
  // The current file's path as its line shows it: "..." and as much of its end as the line holds.
  QString FittedCurrentFile(std::string_view path) const;

  // Owned by the window.
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton3;
  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton* Button1;
  QLabel* Label2;
  QLineEdit* Edit2;
  QPushButton* Button2;
  QLabel* Label19;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QPushButton* Button3;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QLabel* Label9;
  QLabel* Label10;
  QLabel* Label11;
  QLabel* Label12;
  QLabel* Label13;
  QLabel* Label14;
  QPushButton* Button4;
  QPushButton* Button5;
  QLabel* Label21;
  QWidget* Panel2;
  QWidget* Panel3;
  QComboBox* ComboBox1;
  QPlainTextEdit* Memo1;
  ProgressStrip* Label20;
  QWidget* Panel1;
  QLabel* Label22;
  QPlainTextEdit* Memo2;
  QLabel* Label23;
  QPlainTextEdit* Memo3;
  QLabel* Label24;
  QLineEdit* Edit5;
  QLineEdit* Edit6;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  QLabel* Label25;
  QLineEdit* Edit7;
  QLineEdit* Edit8;
  UpDown* UpDown1;
  QCheckBox* CheckBox3;
  QCheckBox* CheckBox4;
  QCheckBox* CheckBox5;
  QCheckBox* CheckBox6;
  QTimer* Timer1;
  // Live as long as this window, hidden until the driver shows them.
  TForm2* Form2 = nullptr;
  TForm3* Form3 = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Enter presses the default button, "Выполнить".
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildTopArea();
  void BuildStatusLabels();
  void BuildLogArea();
  void BuildOptionArea();
  void ConnectHandlers();
  QLineEdit& FieldEdit(SettingsField field) const;
  // Locks or unlocks every option control but the update interval and the two pattern fields.
  void SetOptionsEnabled(bool enabled);
  void SetLogTitle(std::string_view title);
  void SetStatusLine(StatusLine line, const QString& text);

  EngineState state_;
  int stop_requests_seen_ = 0;
};

}  // namespace copier::ui
