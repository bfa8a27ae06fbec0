#include "platform/linux/hidraw_monitor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zek::lnx {
namespace {

constexpr int kNoTimeout = -1;
constexpr nfds_t kWatchedCount = 2;  // the monitor and the stop pipe
constexpr short kBrokenSocket = POLLERR | POLLHUP | POLLNVAL;

}  // namespace

HidrawMonitor::HidrawMonitor(UdevCalls calls, std::function<void()> changed,
                             std::chrono::milliseconds settle,
                             std::chrono::milliseconds restart_pause)
    : calls_(calls), changed_(std::move(changed)), settle_(settle), restartPause_(restart_pause) {
  context_ = calls_.new_context();
  if (context_ == nullptr) return;
  if (!OpenMonitor() || ::pipe2(stopPipe_, O_CLOEXEC) != 0) return;
  thread_ = std::thread(&HidrawMonitor::Run, this);
}

HidrawMonitor::~HidrawMonitor() {
  if (thread_.joinable()) {
    const char stop = 0;
    // A full pipe still wakes the thread: nothing to retry.
    [[maybe_unused]] const ssize_t written = ::write(stopPipe_[1], &stop, 1);
    thread_.join();
  }
  for (int fd : stopPipe_) {
    if (fd >= 0) ::close(fd);
  }
  CloseMonitor();
  if (context_ != nullptr) calls_.unref_context(context_);
}

bool HidrawMonitor::OpenMonitor() {
  monitor_ = calls_.new_monitor(context_, "udev");
  if (monitor_ != nullptr && calls_.match_subsystem(monitor_, "hidraw", nullptr) >= 0 &&
      calls_.enable_receiving(monitor_) >= 0 && calls_.monitor_fd(monitor_) >= 0) {
    return true;
  }
  CloseMonitor();
  return false;
}

void HidrawMonitor::CloseMonitor() {
  if (monitor_ != nullptr) calls_.unref_monitor(monitor_);
  monitor_ = nullptr;
}

HidrawMonitor::Restart HidrawMonitor::RestartMonitor() {
  CloseMonitor();
  pollfd stop = {stopPipe_[0], POLLIN, 0};
  int ready;
  do {
    ready = calls_.poll(&stop, 1, static_cast<int>(restartPause_.count()));
  } while (ready < 0 && errno == EINTR);
  if (ready > 0) return Restart::kStopped;
  if (ready < 0) return Restart::kFailed;
  return OpenMonitor() ? Restart::kWatching : Restart::kFailed;
}

HidrawMonitor::Drained HidrawMonitor::Drain() {
  Drained drained = Drained::kNothing;
  for (;;) {
    errno = 0;
    udev_device* device = calls_.receive_device(monitor_);
    if (device == nullptr) {
      // The kernel dropped events it could not queue: which ones is unknown.
      if (errno == ENOBUFS) drained = Drained::kEventsLost;
      return drained;
    }
    calls_.unref_device(device);
    if (drained == Drained::kNothing) drained = Drained::kEvents;
  }
}

void HidrawMonitor::Run() {
  bool burst = false;  // events taken, not yet reported
  for (;;) {
    pollfd watched[kWatchedCount] = {{calls_.monitor_fd(monitor_), POLLIN, 0},
                                     {stopPipe_[0], POLLIN, 0}};
    // Quiet for the settle time ends a burst; with none open, wait for the next.
    const int timeout = burst ? static_cast<int>(settle_.count()) : kNoTimeout;
    const int ready = calls_.poll(watched, kWatchedCount, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      // Nothing to wait on any more: the caller takes stock once, then goes without.
      changed_();
      return;
    }
    if (watched[1].revents != 0) return;
    if (ready == 0) {
      burst = false;
      changed_();
      continue;
    }
    // An overrun shows as an error on the socket that the next receive reports
    // (ENOBUFS) and clears; only an error that no receive explains is a broken socket.
    const Drained drained = Drain();
    if (drained != Drained::kNothing) burst = true;
    if ((watched[0].revents & kBrokenSocket) != 0 && drained != Drained::kEventsLost) {
      const Restart restart = RestartMonitor();
      if (restart == Restart::kStopped) return;
      burst = false;
      changed_();
      if (restart == Restart::kFailed) return;
    }
  }
}

}  // namespace zek::lnx
