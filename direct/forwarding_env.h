// What the forwarding of direct control needs from the rest of the panel: the
// window's options and switch, its status bar, the screen, and the selected
// device to send reports to.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace zek {

// Where a report goes: a device and a slot (0 … 2, or -1 for all slots).
// The device is held weakly: a device that left the table is no target.
struct ForwardTarget {
  std::weak_ptr<void> device;
  std::int32_t slot = -1;
};

// The same device (by identity, even once it is gone) and the same slot.
inline bool SameTarget(const ForwardTarget& a, const ForwardTarget& b) {
  return a.slot == b.slot && !a.device.owner_before(b.device) && !b.device.owner_before(a.device);
}

struct TScreenSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

class ForwardingEnv {
 public:
  virtual ~ForwardingEnv() = default;

  // The check boxes cbKeyboard, cbMouse, cbTouch and the switch tsDirect.
  virtual bool KeyboardChecked() const = 0;
  virtual bool MouseChecked() const = 0;
  virtual bool TouchChecked() const = 0;
  virtual bool DirectOn() const = 0;
  // Sets tsDirect off; its click handler then runs, which calls
  // DirectControl::SwitchOff.
  virtual void SwitchDirectOff() = 0;

  // Panel 1 of the status bar.
  virtual void SetStatusText(std::string_view text) = 0;
  // The primary screen in pixels (SM_CXSCREEN, SM_CYSCREEN).
  virtual TScreenSize ScreenSize() const = 0;

  // The selected device with the selected slot; none when no device is selected.
  virtual std::optional<ForwardTarget> SelectedTarget() const = 0;
  // Sends one HID input report (report ID first) to target's slot of
  // target's device; nothing when that device cannot be reached any more.
  virtual void SendReport(const ForwardTarget& target, std::span<const std::uint8_t> report) = 0;
};

}  // namespace zek
