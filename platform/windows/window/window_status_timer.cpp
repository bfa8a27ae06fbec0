#include "platform/windows/window/window_status_timer.h"

namespace zek::win {

void WindowStatusTimer::Attach(HWND window) {
  window_ = window;
  Apply();
}

void WindowStatusTimer::Detach() {
  if (window_ != nullptr) KillTimer(window_, kStatusTimerId);
  window_ = nullptr;
}

void WindowStatusTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;  // a running timer keeps its phase
  enabled_ = enabled;
  Apply();
}

void WindowStatusTimer::Apply() {
  if (window_ == nullptr) return;
  if (enabled_) {
    SetTimer(window_, kStatusTimerId, static_cast<UINT>(kStatusPollInterval.count()), nullptr);
  } else {
    KillTimer(window_, kStatusTimerId);
  }
}

}  // namespace zek::win
