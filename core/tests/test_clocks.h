// Clocks and timers for tests: nothing here measures time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/status_timer.h"

namespace zek::fakes {

// Records each sleep and holds the sleeping thread until the test allows it on,
// so a test can change the reader's situation between two passes. Both waits give
// up after kPatience, so a test that went wrong fails instead of hanging.
class SteppingClock final : public Clock {
 public:
  static constexpr std::chrono::seconds kPatience{60};

  void SleepFor(std::chrono::milliseconds duration) override {
    std::unique_lock lock(mutex_);
    sleeps_.push_back(duration);
    changed_.notify_all();
    if (changed_.wait_for(lock, kPatience, [this] { return permits_ > 0 || released_; }) &&
        !released_) {
      --permits_;
    }
  }

  // Blocks until at least `count` sleeps have begun (or kPatience has passed);
  // returns them all.
  std::vector<std::chrono::milliseconds> WaitForSleeps(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kPatience, [&] { return sleeps_.size() >= count; });
    return sleeps_;
  }

  std::vector<std::chrono::milliseconds> Sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }

  // Lets one sleeping pass end.
  void Allow() {
    std::lock_guard lock(mutex_);
    ++permits_;
    changed_.notify_all();
  }

  // From now on no sleep holds anyone.
  void ReleaseAll() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::chrono::milliseconds> sleeps_;
  int permits_ = 0;
  bool released_ = false;
};

// Gives the processor away instead of sleeping: a reader starts reading at once
// after its port opens, so stress tests stop readers in the middle of their reports.
class YieldingClock final : public Clock {
 public:
  void SleepFor(std::chrono::milliseconds) override { std::this_thread::yield(); }
};

// Ticked by hand. The window creates its timer running, so this one starts on.
class ManualStatusTimer final : public StatusTimer {
 public:
  void SetEnabled(bool enabled) override {
    enabled_ = enabled;
    ++switches_;
  }
  bool Enabled() const override { return enabled_; }
  int Switches() const { return switches_; }

 private:
  bool enabled_ = true;
  int switches_ = 0;
};

}  // namespace zek::fakes
