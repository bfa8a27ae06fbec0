// Hot-plug on Linux: a libudev monitor on the hidraw subsystem, watched by one
// thread. A plug or unplug arrives as several events (one per interface and
// node); they are gathered until the monitor has been quiet for a short settle
// time and reported as one change.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/linux/udev_calls.h"

namespace zek::lnx {

inline constexpr std::chrono::milliseconds kHotplugSettleTime{100};

class HidrawMonitor {
 public:
  // changed runs on the monitor's thread, once per burst. When udev cannot be
  // reached the monitor reports nothing (Watching() is false).
  HidrawMonitor(UdevCalls calls, std::function<void()> changed,
                std::chrono::milliseconds settle = kHotplugSettleTime);
  // Stops the thread and waits for it: changed is never called after this.
  ~HidrawMonitor();
  HidrawMonitor(const HidrawMonitor&) = delete;
  HidrawMonitor& operator=(const HidrawMonitor&) = delete;

  bool Watching() const { return thread_.joinable(); }

 private:
  void Run();
  // Takes every event waiting; true when there was at least one.
  bool Drain();

  const UdevCalls calls_;
  const std::function<void()> changed_;
  const std::chrono::milliseconds settle_;
  udev* context_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  int stopPipe_[2] = {-1, -1};  // written once to end the thread
  std::thread thread_;
};

}  // namespace zek::lnx
