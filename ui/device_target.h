// The device an operator's command goes to. A device that cannot be reached — one
// refused at authentication or not yet admitted — counts as no device: the command
// does nothing and shows nothing, as the house rule for an unselected device says.
// Modal dialogs let device messages and hot-plug run, so a handler that opened one
// looks at its target again once it returns.
#pragma once

#include <memory>

#include "core/device_engine.h"

namespace zek {

// The selected device when it can be reached; null otherwise.
inline std::shared_ptr<TDevPara> ReachableSelection(const DeviceEngine& engine) {
  const std::shared_ptr<TDevPara>& selected = engine.CurDevPara();
  return IsServed(selected.get()) ? selected : nullptr;
}

// The target is still in the table and can still be reached. A stale entry (its
// device left the table while a dialog was open) is never used.
inline bool StillReachable(const DeviceEngine& engine, const std::shared_ptr<TDevPara>& target) {
  return target && engine.IndexOf(target.get()) >= 0 && IsServed(target.get());
}

}  // namespace zek
