// The status poll timer as a Win32 timer of the main window: WM_TIMER with
// kStatusTimerId every kStatusPollInterval.
#pragma once

#include <windows.h>

#include "core/status_timer.h"

namespace zek::win {

inline constexpr UINT_PTR kStatusTimerId = 1;

class WindowStatusTimer final : public StatusTimer {
 public:
  // Before the window exists the timer only remembers whether it should run.
  void Attach(HWND window);
  void Detach();

  void SetEnabled(bool enabled) override;
  bool Enabled() const override { return enabled_; }

 private:
  void Apply();

  HWND window_ = nullptr;
  bool enabled_ = true;  // Timer1 runs from the window's creation
};

}  // namespace zek::win
