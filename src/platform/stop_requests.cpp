#include "platform/stop_requests.h"

#include <signal.h>

#include <atomic>

namespace copier {

namespace {

// A signal handler can reach nothing but a lock-free atomic of the process: this is the one piece of
// process-wide state the requests need.
std::atomic<int> requests{0};
std::atomic<int> end_at_count{0};

constexpr int kStopRequests[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kIgnored[] = {SIGPIPE, SIGXFSZ};

// Ends the program with the signal's own status. A part-written file never has its final name, so there
// is nothing to remove first.
void EndAtOnce(int signal_number) {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigaction(signal_number, &plain, nullptr);
  raise(signal_number);  // delivered as the handler returns
}

void OnStopRequest(int signal_number) {
  if (requests.fetch_add(1) + 1 >= end_at_count.load()) EndAtOnce(signal_number);
}

}  // namespace

void CatchStopRequests(int end_at) {
  end_at_count = end_at;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnStopRequest;
  for (const int signal_number : kStopRequests)
    sigaction(signal_number, &action, nullptr);
  action.sa_handler = SIG_IGN;
  for (const int signal_number : kIgnored)
    sigaction(signal_number, &action, nullptr);
}

int StopRequests() {
  return requests.load();
}

}  // namespace copier
