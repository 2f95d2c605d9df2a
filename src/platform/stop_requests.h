// Requests from outside to stop the program: Ctrl-C, a termination request (SIGTERM, as at logout) and
// the loss of the terminal (SIGHUP). They are counted, never acted on in the signal handler: the program
// looks at the count between its ticks, as at its buttons.
#pragma once

namespace copier {

// From now on the three requests are counted, and the one that makes the count reach `end_at` ends the
// program at once with the signal's own status, even in the middle of a long tick. A reader that went
// away (`| head`) and a file size limit no longer end the program: they make the writes fail instead,
// with EPIPE or EFBIG, and the log stops, or the file fails.
void CatchStopRequests(int end_at);

// The requests counted so far.
int StopRequests();

}  // namespace copier
