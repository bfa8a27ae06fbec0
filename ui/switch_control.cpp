#include "ui/switch_control.h"

namespace zek {

bool SwitchControl::Set(Switch which, bool on) {
  if (view_.SwitchOn(which) == on) return false;
  view_.SetSwitchOn(which, on);
  if (handler_) handler_(which);
  return true;
}

}  // namespace zek
