// While a window of a program running as administrator has the focus, direct
// control silently forwards nothing (see ForegroundBlindsHooks). While direct
// control is on, the foreground window's process is checked at every change, and
// the hint area says so for as long as it is such a program. When such a program
// comes to the front, the keys held go up in its window, past the hooks: the
// owner is told (`blinded`), so that the hosts hear them released.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "direct/foreground_system.h"
#include "ui/panel_view.h"

namespace zek {

class ElevatedForegroundHint {
 public:
  // system: null watches nothing (the hint stays as it is). blinded: runs each
  // time the foreground becomes a window that blinds the hooks.
  ElevatedForegroundHint(PanelView& view, ForegroundSystem* system,
                         std::function<void()> blinded = {});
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
  std::function<void()> blinded_;
  bool watching_ = false;
  bool showing_ = false;
};

}  // namespace zek
