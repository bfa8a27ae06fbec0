#include "ui/hook_watchdog.h"

#include <utility>

namespace zek {

HookWatchdog::HookWatchdog(SteadyNow now, Reinstaller reinstall)
    : now_(now ? std::move(now) : [] { return std::chrono::steady_clock::now(); }),
      reinstall_(std::move(reinstall)) {}

void HookWatchdog::Start() {
  running_ = true;
  owed_ = false;
  last_ = now_();
}

void HookWatchdog::Stop() {
  running_ = false;
  owed_ = false;
}

void HookWatchdog::DeviceChangeReconciled() {
  if (running_) Reinstall(HookReinstallCause::Routine);
}

HookWatchdog::TimePoint HookWatchdog::StepBegan() const {
  return now_();
}

void HookWatchdog::StepEnded(TimePoint began) {
  if (running_ && Slow(began)) Reinstall(HookReinstallCause::SuspectedDrop);
}

void HookWatchdog::HookCallbackEnded(TimePoint began) {
  if (running_ && Slow(began)) owed_ = true;
}

void HookWatchdog::Tick() {
  if (!running_) return;
  if (owed_) {
    Reinstall(HookReinstallCause::SuspectedDrop);
  } else if (now_() - last_ >= kHookReinstallPeriod) {
    Reinstall(HookReinstallCause::Routine);
  }
}

bool HookWatchdog::Slow(TimePoint began) const {
  return now_() - began >= kSlowUiStep;
}

void HookWatchdog::Reinstall(HookReinstallCause cause) {
  owed_ = false;
  last_ = now_();
  ++reinstalls_;
  reinstall_(cause);
}

}  // namespace zek
