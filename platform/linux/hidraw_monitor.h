// Hot-plug on Linux: a libudev monitor on the hidraw subsystem, watched by one
// thread. A plug or unplug arrives as several events (one per interface and
// node); they are gathered until the monitor has been quiet for a short settle
// time and reported as one change.
//
// Whenever events may have been lost, one change is reported so that the caller
// reconciles against a full enumeration: after a netlink overrun (the kernel
// dropped events, ENOBUFS), after the monitor's socket broke (the monitor is made
// anew, a pause later), and once more before the thread ends on an error it cannot
// recover from.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/linux/udev_calls.h"

namespace zek::lnx {

inline constexpr std::chrono::milliseconds kHotplugSettleTime{100};
// Between a broken monitor socket and the new monitor: a socket that keeps
// breaking costs one attempt per pause, never a spinning thread.
inline constexpr std::chrono::milliseconds kMonitorRestartPause{1000};

class HidrawMonitor {
 public:
  // changed runs on the monitor's thread, once per burst. When udev cannot be
  // reached the monitor reports nothing (Watching() is false).
  HidrawMonitor(UdevCalls calls, std::function<void()> changed,
                std::chrono::milliseconds settle = kHotplugSettleTime,
                std::chrono::milliseconds restart_pause = kMonitorRestartPause);
  // Stops the thread and waits for it: changed is never called after this.
  ~HidrawMonitor();
  HidrawMonitor(const HidrawMonitor&) = delete;
  HidrawMonitor& operator=(const HidrawMonitor&) = delete;

  bool Watching() const { return thread_.joinable(); }

 private:
  enum class Drained { kNothing, kEvents, kEventsLost };
  enum class Restart { kWatching, kStopped, kFailed };

  void Run();
  // Takes every event waiting.
  Drained Drain();
  // A monitor on the hidraw subsystem, receiving; false (and none) on failure.
  bool OpenMonitor();
  void CloseMonitor();
  // Waits the restart pause (the stop pipe ends it early), then opens a new monitor.
  Restart RestartMonitor();

  const UdevCalls calls_;
  const std::function<void()> changed_;
  const std::chrono::milliseconds settle_;
  const std::chrono::milliseconds restartPause_;
  udev* context_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  int stopPipe_[2] = {-1, -1};  // written once to end the thread
  std::thread thread_;
};

}  // namespace zek::lnx
