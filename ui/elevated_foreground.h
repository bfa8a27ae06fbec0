// While a window of a program running as administrator has the focus, direct
// control silently forwards nothing (see ForegroundBlindsHooks). While direct
// control is on, the foreground window's process is checked at every change, and
// the hint area says so for as long as it is such a program.
//
// UI thread only.
#pragma once

#include <cstdint>

#include "direct/foreground_system.h"
#include "ui/panel_view.h"

namespace zek {

class ElevatedForegroundHint {
 public:
  // system: null watches nothing (the hint stays as it is).
  ElevatedForegroundHint(PanelView& view, ForegroundSystem* system);
  ~ElevatedForegroundHint();
  ElevatedForegroundHint(const ElevatedForegroundHint&) = delete;
  ElevatedForegroundHint& operator=(const ElevatedForegroundHint&) = delete;

  // Direct control went on: watches the foreground, starting with the current one.
  void Start();
  // Direct control ended: stops watching and restores the normal hint.
  void Stop();
  bool Showing() const { return showing_; }

 private:
  void ForegroundChanged(std::uint32_t pid);
  void Show(bool elevated);

  PanelView& view_;
  ForegroundSystem* system_;
  bool watching_ = false;
  bool showing_ = false;
};

}  // namespace zek
