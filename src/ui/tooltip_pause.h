// How long a tooltip stays up. The system hides one after a few seconds, too soon to read a long path in
// a list; from this call on every tooltip of the program stays for the given time or until the mouse
// leaves.
#pragma once

namespace copier::ui {

void SetToolTipHidePause(int milliseconds);

}  // namespace copier::ui
