// Program changes of the two on/off switches. The view never reports them back,
// while the window's behaviour expects a switch's click handler to follow every
// change of its state, whoever made it. So a program change that actually changes
// the state runs the handler here, exactly once and after the change; setting a
// switch to the state it already has runs nothing.
#pragma once

#include <functional>

#include "ui/panel_view.h"

namespace zek {

class SwitchControl {
 public:
  using ClickHandler = std::function<void(Switch which)>;

  explicit SwitchControl(PanelView& view) : view_(view) {}

  void SetClickHandler(ClickHandler handler) { handler_ = std::move(handler); }

  bool On(Switch which) const { return view_.SwitchOn(which); }
  // True when the state changed, the click handler having run.
  bool Set(Switch which, bool on);

 private:
  PanelView& view_;
  ClickHandler handler_;
};

}  // namespace zek
