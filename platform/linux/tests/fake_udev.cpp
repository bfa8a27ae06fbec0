/*
 * Fakes libudev's monitor calls over one pipe whose read end stands in for the monitor socket.
 * Each byte is one event, ReceiveDevice consumes one byte per device, and Poll runs the real poll
 * on the pipe, then lays POLLHUP or POLLERR over it when the broken or overrun flag is set. All
 * state is file-level and atomic, shared with the monitor's thread, so ResetFakeUdev must run
 * before each monitor is made.
 */
#include "platform/linux/tests/fake_udev.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace zek::lnx::test {
namespace {

// Distinct non-null pointers the fake hands out; never dereferenced.
std::uint8_t context_tag, monitor_tag, device_tag;

// Index 0 is the non-blocking read end that MonitorFd hands out; index 1 is written to make
// events.
int pipe_fds[2] = {-1, -1};
std::atomic<bool> available{true};
// Raised on each new monitor or received device and lowered on each unref, so a nonzero count
// afterwards means something was not released.
std::atomic<int> live_monitors{0};
std::atomic<int> live_devices{0};
std::atomic<bool> monitors_available{true};
// The number of polls still to fail, or kEveryPoll for every poll.
std::atomic<int> failing_polls{0};
std::atomic<int> poll_error{0};
std::atomic<bool> overrun{false};
std::atomic<bool> broken{false};
std::atomic<int> polls{0};

// The byte written here only wakes the poll; each fault path in ReceiveDevice reads it back, so it
// is never counted as an event.
void WakeMonitor() {
  const char event = 1;
  [[maybe_unused]] const ssize_t written = ::write(pipe_fds[1], &event, 1);
}

void TakeWakeUp() {
  char event = 0;
  [[maybe_unused]] const ssize_t taken = ::read(pipe_fds[0], &event, 1);
}

udev* NewContext() {
  return available ? reinterpret_cast<udev*>(&context_tag) : nullptr;
}
udev* UnrefContext(udev*) {
  return nullptr;
}
udev_monitor* NewMonitor(udev*, const char*) {
  if (!monitors_available) return nullptr;
  // A new monitor clears the break, so a restart heals the socket.
  broken = false;
  ++live_monitors;
  return reinterpret_cast<udev_monitor*>(&monitor_tag);
}
int MatchSubsystem(udev_monitor*, const char*, const char*) {
  return 0;
}
int EnableReceiving(udev_monitor*) {
  return 0;
}
int MonitorFd(udev_monitor*) {
  return pipe_fds[0];
}
udev_device* ReceiveDevice(udev_monitor*) {
  // The exchange clears the flag, so ENOBUFS is reported by exactly one receive, as the overrun is
  // documented.
  if (overrun.exchange(false)) {
    TakeWakeUp();
    errno = ENOBUFS;
    return nullptr;
  }
  // The break stays until NewMonitor. ECONNRESET is not ENOBUFS, so Drain does not report lost
  // events, and Run restarts the monitor on the hang-up.
  if (broken) {
    TakeWakeUp();
    errno = ECONNRESET;
    return nullptr;
  }
  char event = 0;
  // On an empty non-blocking pipe, read fails and the null return ends Drain's loop.
  if (::read(pipe_fds[0], &event, 1) != 1) return nullptr;
  ++live_devices;
  return reinterpret_cast<udev_device*>(&device_tag);
}
udev_device* UnrefDevice(udev_device*) {
  --live_devices;
  return nullptr;
}
udev_monitor* UnrefMonitor(udev_monitor*) {
  --live_monitors;
  return nullptr;
}

// poll(2) on the pipe, with the socket's faults laid over it.
int Poll(pollfd* fds, nfds_t count, int timeout) {
  ++polls;
  int failing = failing_polls.load();
  // For example, FailPolls(EBADF, 2) makes the first two polls return -1 with errno EBADF. A
  // failed weak compare-exchange reloads failing and tries again, and zero falls through to the
  // real poll.
  while (failing != 0) {
    if (failing == kEveryPoll || failing_polls.compare_exchange_weak(failing, failing - 1)) {
      errno = poll_error;
      return -1;
    }
  }
  int ready = ::poll(fds, count, timeout);
  if (ready < 0) return ready;
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].fd != pipe_fds[0]) continue;
    // A broken socket takes precedence over an overrun when both are set.
    const short fault = broken ? POLLHUP : overrun ? POLLERR : 0;
    if (fault == 0) continue;
    // A fault on an otherwise quiet descriptor makes it ready, so the count stays equal to the
    // number of descriptors with revents, as real poll returns.
    if (fds[i].revents == 0) ++ready;
    fds[i].revents |= fault;
  }
  return ready;
}

}  // namespace

UdevCalls FakeUdevCalls() {
  UdevCalls calls;
  calls.new_context = NewContext;
  calls.unref_context = UnrefContext;
  calls.new_monitor = NewMonitor;
  calls.match_subsystem = MatchSubsystem;
  calls.enable_receiving = EnableReceiving;
  calls.monitor_fd = MonitorFd;
  calls.receive_device = ReceiveDevice;
  calls.unref_device = UnrefDevice;
  calls.unref_monitor = UnrefMonitor;
  calls.poll = Poll;
  return calls;
}

void ResetFakeUdev(bool is_available) {
  // The old pipe is closed first, so repeated resets do not leak descriptors.
  for (int& fd : pipe_fds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // Non-blocking read end, as libudev's monitor socket is.
  if (::pipe2(pipe_fds, O_CLOEXEC) == 0) ::fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
  available = is_available;
  live_monitors = 0;
  live_devices = 0;
  monitors_available = true;
  failing_polls = 0;
  overrun = false;
  broken = false;
  polls = 0;
}

void SendUdevEvents(int count) {
  for (int i = 0; i < count; ++i) {
    const char event = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipe_fds[1], &event, 1);
  }
}

void FailPolls(int error, int times) {
  poll_error = error;
  failing_polls = times;
}

void OverrunMonitor() {
  overrun = true;
  WakeMonitor();
}

// With available false, NewMonitor returns null, so the monitor's restart fails after its pause.
void BreakMonitorSocket(bool available) {
  monitors_available = available;
  broken = true;
  WakeMonitor();
}

int UdevPolls() {
  return polls;
}

int LiveUdevMonitors() {
  return live_monitors;
}

int LiveUdevDevices() {
  return live_devices;
}

}  // namespace zek::lnx::test
