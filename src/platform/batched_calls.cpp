#include "platform/batched_calls.h"

#include <fcntl.h>
#include <liburing.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace copier {

namespace {

// Entries handed to the system in one call; more gain little and hold more memory per thread.
constexpr unsigned kRingEntries = 256;
// The ring's calls are carried out by a worker thread of the kernel, whose waking costs more than a few
// direct calls, and under load far more: a folder of fewer entries is looked at directly.
constexpr std::size_t kFewestForRing = 16;

EntryStatus LookDirectly(int folder, const std::string& name) {
  struct stat status {};
  if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return {errno, 0, 0};
  return {0, status.st_mode, static_cast<std::int64_t>(status.st_size)};
}

// Each thread that asks gets a ring of its own, made at its first batch and kept for its lifetime: a
// ring costs a few system calls to set up and some locked memory, which a call per folder would repeat.
// What the system writes back lives here too, so that nothing it may still write to is ever freed.
class SubmissionRing {
 public:
  SubmissionRing() {
    // A kernel that cannot go on past a request it refuses stops the batch there instead.
    initialised_ = io_uring_queue_init(kRingEntries, &ring_, IORING_SETUP_SUBMIT_ALL) == 0 ||
                   io_uring_queue_init(kRingEntries, &ring_, 0) == 0;
    usable_ = initialised_;
  }
  SubmissionRing(const SubmissionRing&) = delete;
  SubmissionRing& operator=(const SubmissionRing&) = delete;
  ~SubmissionRing() {
    if (initialised_) io_uring_queue_exit(&ring_);
  }

  bool Usable() const { return usable_; }

  // Looks at up to kRingEntries names into `statuses`; false when the ring failed, after which it is
  // not used again and the caller looks at the batch directly.
  bool Look(int folder, std::span<const std::string> names, std::span<EntryStatus> statuses) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      io_uring_sqe* request = io_uring_get_sqe(&ring_);
      if (request == nullptr) return GiveUp(0);
      io_uring_prep_statx(request, folder, names[i].c_str(), AT_SYMLINK_NOFOLLOW,
                          STATX_TYPE | STATX_MODE | STATX_SIZE, &found_[i]);
      io_uring_sqe_set_data64(request, i);
    }
    const int submitted = io_uring_submit(&ring_);
    if (submitted < 0 || static_cast<std::size_t>(submitted) != names.size())
      return GiveUp(std::max(submitted, 0));
    for (std::size_t reaped = 0; reaped < names.size(); ++reaped) {
      io_uring_cqe* completion = nullptr;
      if (!WaitForOne(completion)) return GiveUp(0);
      const std::size_t i = io_uring_cqe_get_data64(completion);
      const int result = completion->res;
      io_uring_cqe_seen(&ring_, completion);
      if (i >= names.size()) return GiveUp(0);
      if (result == 0) {
        statuses[i] = {0, static_cast<mode_t>(found_[i].stx_mode),
                       static_cast<std::int64_t>(found_[i].stx_size)};
      } else if (result == -ENOENT) {
        statuses[i] = {ENOENT, 0, 0};
      } else {
        // Whatever else the ring says (a kernel that cannot look at entries through it, say) the direct
        // call says with authority.
        statuses[i] = LookDirectly(folder, names[i]);
      }
    }
    return true;
  }

 private:
  // A signal that arrives while waiting (Ctrl-C) interrupts the wait, not the requests.
  bool WaitForOne(io_uring_cqe*& completion) {
    int waited = 0;
    do {
      waited = io_uring_wait_cqe(&ring_, &completion);
    } while (waited == -EINTR);
    return waited == 0;
  }

  // The requests the system took are waited for, as far as it lets them be, before the ring is left.
  bool GiveUp(int in_flight) {
    for (int i = 0; i < in_flight; ++i) {
      io_uring_cqe* completion = nullptr;
      if (!WaitForOne(completion)) break;
      io_uring_cqe_seen(&ring_, completion);
    }
    usable_ = false;
    return false;
  }

  io_uring ring_{};
  std::array<struct statx, kRingEntries> found_{};
  bool initialised_ = false;
  bool usable_ = false;
};

SubmissionRing& ThisThreadsRing() {
  thread_local SubmissionRing ring;
  return ring;
}

}  // namespace

std::vector<EntryStatus> StatusOfEntries(int folder, std::span<const std::string> names) {
  std::vector<EntryStatus> statuses(names.size());
  std::size_t first = 0;
  if (names.size() >= kFewestForRing) {
    SubmissionRing& ring = ThisThreadsRing();
    while (ring.Usable() && first < names.size()) {
      const std::size_t count = std::min<std::size_t>(kRingEntries, names.size() - first);
      if (!ring.Look(folder, names.subspan(first, count), std::span(statuses).subspan(first, count))) break;
      first += count;
    }
  }
  for (; first < names.size(); ++first)
    statuses[first] = LookDirectly(folder, names[first]);
  return statuses;
}

}  // namespace copier
