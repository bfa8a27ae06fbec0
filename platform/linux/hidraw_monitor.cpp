#include "platform/linux/hidraw_monitor.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace zek::lnx {
namespace {

constexpr int kNoTimeout = -1;
constexpr nfds_t kWatchedCount = 2;  // the monitor and the stop pipe

}  // namespace

HidrawMonitor::HidrawMonitor(UdevCalls calls, std::function<void()> changed,
                             std::chrono::milliseconds settle)
    : calls_(calls), changed_(std::move(changed)), settle_(settle) {
  context_ = calls_.new_context();
  if (context_ == nullptr) return;
  monitor_ = calls_.new_monitor(context_, "udev");
  if (monitor_ == nullptr || calls_.match_subsystem(monitor_, "hidraw", nullptr) < 0 ||
      calls_.enable_receiving(monitor_) < 0 || calls_.monitor_fd(monitor_) < 0 ||
      ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
    return;
  }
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
  if (monitor_ != nullptr) calls_.unref_monitor(monitor_);
  if (context_ != nullptr) calls_.unref_context(context_);
}

bool HidrawMonitor::Drain() {
  bool any = false;
  while (udev_device* device = calls_.receive_device(monitor_)) {
    calls_.unref_device(device);
    any = true;
  }
  return any;
}

void HidrawMonitor::Run() {
  pollfd watched[kWatchedCount] = {{calls_.monitor_fd(monitor_), POLLIN, 0},
                                   {stopPipe_[0], POLLIN, 0}};
  bool burst = false;  // events taken, not yet reported
  for (;;) {
    // Quiet for the settle time ends a burst; with none open, wait for the next.
    const int timeout = burst ? static_cast<int>(settle_.count()) : kNoTimeout;
    const int ready = ::poll(watched, kWatchedCount, timeout);
    if (ready < 0) continue;  // EINTR
    if (watched[1].revents != 0) return;
    // A broken monitor socket would wake the loop for ever: stop watching.
    if ((watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
    if (ready == 0) {
      burst = false;
      changed_();
      continue;
    }
    if (Drain()) burst = true;
  }
}

}  // namespace zek::lnx
