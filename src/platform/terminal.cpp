/*
 * Asks the standard error descriptor whether it is a terminal and, by the window-size ioctl, how
 * wide.
 */
#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace copier {

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

std::size_t StandardErrorColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace copier
