#include "ui/hook_watchdog.h"

#include <utility>

namespace zek {

HookWatchdog::HookWatchdog(SteadyNow now, Reinstaller reinstall)
    : now_(now ? std::move(now) : [] { return std::chrono::steady_clock::now(); }),
      reinstall_(std::move(reinstall)) {}

void HookWatchdog::Start() {
  running_ = true;
  owed_ = Owed::Nothing;
  last_ = now_();
}

void HookWatchdog::Stop() {
  running_ = false;
  owed_ = Owed::Nothing;
}

void HookWatchdog::DeviceChangeReconciled() {
  if (running_) Reinstall(HookReinstallCause::Routine);
}

HookWatchdog::TimePoint HookWatchdog::StepBegan() const {
  return now_();
}

void HookWatchdog::StepEnded(TimePoint began) {
  if (running_ && Elapsed(began) >= kSlowUiStep) Reinstall(HookReinstallCause::Routine);
}

void HookWatchdog::HookCallbackEnded(TimePoint began) {
  if (!running_) return;
  const auto took = Elapsed(began);
  if (took >= kHookCallbackLimit) {
    owed_ = Owed::EventPassedOn;
  } else if (owed_ == Owed::Nothing && took >= kSlowUiStep) {
    owed_ = Owed::Routine;
  }
}

void HookWatchdog::Tick() {
  if (!running_) return;
  if (owed_ == Owed::EventPassedOn) {
    Reinstall(HookReinstallCause::EventPassedOn);
  } else if (owed_ == Owed::Routine || now_() - last_ >= kHookReinstallPeriod) {
    Reinstall(HookReinstallCause::Routine);
  }
}

HookWatchdog::TimePoint::duration HookWatchdog::Elapsed(TimePoint began) const {
  return now_() - began;
}

void HookWatchdog::Reinstall(HookReinstallCause cause) {
  owed_ = Owed::Nothing;
  last_ = now_();
  ++reinstalls_;
  reinstall_(cause);
}

}  // namespace zek
