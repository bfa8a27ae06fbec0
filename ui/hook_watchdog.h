// Windows removes a low-level hook without a word when one of its callbacks runs
// past LowLevelHooksTimeout (at most 1000 ms, often less), and the hook callbacks
// share the UI thread with hot-plug enumeration and blocking writes. Direct control
// would then stop while its switch still shows on. While direct control is on, the
// watchdog decides when the hooks are installed afresh: after every device-change
// reconciliation, after a UI-thread step slow enough that a hook event may have
// waited past the limit, and every kHookReinstallPeriod. After a slow step or a
// slow callback a drop is suspected: events, releases among them, may have gone
// to the PC, so the re-install says so (HookReinstallCause::SuspectedDrop) and
// what the host holds is let go; a routine re-install keeps it unless it finds a
// hook gone.
//
// UI thread only.
#pragma once

#include <chrono>
#include <functional>

namespace zek {

// A step at least this long may have held a hook event past the smallest limit
// Windows applies (it shrinks under load); ordinary steps take a few ms.
inline constexpr std::chrono::milliseconds kSlowUiStep{200};
// The periodic re-install, for a removal nothing else gave away.
inline constexpr std::chrono::milliseconds kHookReinstallPeriod{3000};
// How often the window asks (HookWatchdogTick) whether the period is up.
inline constexpr std::chrono::milliseconds kHookWatchdogTick{1000};

using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

enum class HookReinstallCause {
  Routine,        // the period, a device change: nothing points to a lost event
  SuspectedDrop,  // a hook event may have waited past the system's limit
};

class HookWatchdog {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  using Reinstaller = std::function<void(HookReinstallCause)>;

  // now: the monotonic clock (empty: the system's); reinstall: installs the
  // active hooks afresh.
  HookWatchdog(SteadyNow now, Reinstaller reinstall);

  // Direct control went on (its hooks are fresh: the period counts from now) or off.
  void Start();
  void Stop();
  bool Running() const { return running_; }

  // Re-installs at once while running.
  void DeviceChangeReconciled();
  // A UI-thread step (an event handler) begins; pass what this returns to StepEnded,
  // which re-installs when the step was slow.
  TimePoint StepBegan() const;
  void StepEnded(TimePoint began);
  // A hook callback ends. A slow one is not followed by a re-install from inside the
  // callback's own hook: the next tick does it.
  void HookCallbackEnded(TimePoint began);
  // The window's periodic tick: re-installs when one is owed or the period is up.
  void Tick();

  int Reinstalls() const { return reinstalls_; }

 private:
  bool Slow(TimePoint began) const;
  void Reinstall(HookReinstallCause cause);

  SteadyNow now_;
  Reinstaller reinstall_;
  bool running_ = false;
  bool owed_ = false;
  TimePoint last_{};
  int reinstalls_ = 0;
};

}  // namespace zek
