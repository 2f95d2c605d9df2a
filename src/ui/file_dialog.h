// The open and save dialogs of job files: Qt's own dialog everywhere, so that the filters and the columns
// below hold on every desktop.
#pragma once

class QFileDialog;

namespace copier::ui {

// The two filters of job files, the second listing every file, and columns wide enough to read.
void SetUpJobFileDialog(QFileDialog& dialog);

}  // namespace copier::ui
