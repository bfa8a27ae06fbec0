// Windows removes a low-level hook without a word when its callbacks run past
// LowLevelHooksTimeout (at most 1000 ms, 300 ms when unset), and the hook callbacks
// share the UI thread with hot-plug enumeration and blocking writes. Direct control
// would then stop while its switch still shows on. While direct control is on, the
// watchdog decides when the hooks are installed afresh: after every device-change
// reconciliation, after a UI-thread step slow enough that a hook event may have
// waited past the limit, and every kHookReinstallPeriod.
//
// What the host holds is let go only on evidence that events went past the hooks:
// a re-install that finds a hook gone (DirectControl::RenewHooks), or a callback
// whose own measured time ran past the system's limit, so that the system passed
// its event on (HookReinstallCause::EventPassedOn). A slow step is no such
// evidence: on a busy PC it happens while the hooks stay in place, and letting go
// then would drop the keys the operator holds. Its re-install stays silent unless
// it finds a hook gone.
//
// UI thread only.
#pragma once

#include <chrono>
#include <functional>

namespace zek {

// A step at least this long may have held a hook event past the smallest limit
// Windows applies (it shrinks under load); ordinary steps take a few ms.
inline constexpr std::chrono::milliseconds kSlowUiStep{200};
// A callback that ran at least this long had its event passed on by the system: the
// limit Windows applies while LowLevelHooksTimeout is unset, the smallest one seen.
inline constexpr std::chrono::milliseconds kHookCallbackLimit{300};
// The periodic re-install, for a removal nothing else gave away.
inline constexpr std::chrono::milliseconds kHookReinstallPeriod{3000};
// How often the window asks (HookWatchdogTick) whether the period is up.
inline constexpr std::chrono::milliseconds kHookWatchdogTick{1000};

using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

enum class HookReinstallCause {
  Routine,        // the period, a device change, a slow step: no event is known lost
  EventPassedOn,  // a callback ran past the system's limit: its event went to the PC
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
  // which re-installs (routinely) when the step was slow.
  TimePoint StepBegan() const;
  void StepEnded(TimePoint began);
  // A hook callback ends. A slow one is not followed by a re-install from inside the
  // callback's own hook: the next tick does it.
  void HookCallbackEnded(TimePoint began);
  // The window's periodic tick: re-installs when one is owed or the period is up.
  void Tick();

  int Reinstalls() const { return reinstalls_; }

 private:
  enum class Owed { Nothing, Routine, EventPassedOn };

  TimePoint::duration Elapsed(TimePoint began) const;
  void Reinstall(HookReinstallCause cause);

  SteadyNow now_;
  Reinstaller reinstall_;
  bool running_ = false;
  Owed owed_ = Owed::Nothing;
  TimePoint last_{};
  int reinstalls_ = 0;
};

}  // namespace zek
