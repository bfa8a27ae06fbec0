#include "ui/hook_watchdog.h"

#include <utility>

namespace zek {

HookWatchdog::HookWatchdog(SteadyNow now, std::function<void()> reinstall)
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
  if (running_) Reinstall();
}

HookWatchdog::TimePoint HookWatchdog::StepBegan() const {
  return now_();
}

void HookWatchdog::StepEnded(TimePoint began) {
  if (running_ && Slow(began)) Reinstall();
}

void HookWatchdog::HookCallbackEnded(TimePoint began) {
  if (running_ && Slow(began)) owed_ = true;
}

void HookWatchdog::Tick() {
  if (running_ && (owed_ || now_() - last_ >= kHookReinstallPeriod)) Reinstall();
}

bool HookWatchdog::Slow(TimePoint began) const {
  return now_() - began >= kSlowUiStep;
}

void HookWatchdog::Reinstall() {
  owed_ = false;
  last_ = now_();
  ++reinstalls_;
  reinstall_();
}

}  // namespace zek
