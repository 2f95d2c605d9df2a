// The program's own message window, with a picture and a sound for its kind and up to three buttons with
// free captions, and the plain message box with one OK.
#pragma once

#include <QString>
#include <string_view>

class QWidget;

namespace copier::ui {

// Kinds: 0 critical error, 1 error, 2 notification, 3 exclamation, 4 text only. Empty captions are
// squeezed out before the buttons are numbered; with all three empty one button with a blank shows.
// Returns the number (1..3) of the button pressed; 3 when the window was closed otherwise or when
// another message window is open already. An empty title stands for the application title. The kind's
// sound, where its path is relative, lies in the program folder.
int MessageDialog(QWidget* parent, std::string_view title, std::string_view text, std::string_view caption1,
                  std::string_view caption2, std::string_view caption3, int kind,
                  std::string_view program_folder);

// Has no owner window, like the system's own message box.
void ShowMessageText(std::string_view title, std::string_view text);

// The absolute path of the kind's sound file when that file exists, else the empty text.
QString MessageSoundFile(int kind, std::string_view program_folder);

}  // namespace copier::ui
