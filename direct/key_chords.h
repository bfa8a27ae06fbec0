// The key combinations direct control watches for in the held keys.
#pragma once

#include <bitset>
#include <cstdint>

#include "emulhid/hid_types.h"

namespace zek {

// Virtual-key codes of either Ctrl and either Shift, as the system's key state
// knows them.
inline constexpr std::uint32_t kVirtualKeyShift = 0x10;
inline constexpr std::uint32_t kVirtualKeyControl = 0x11;

// A Ctrl (left or right) and a Shift (left or right) are held: the keypad
// drives the host's mouse and the PC keeps its own.
bool HasCtrlShift(const TIntArray& usages);

// Ctrl+Shift with F12 or with the key left of 1: ends direct control.
bool HasStopChord(const TIntArray& usages);

// The keys the operator holds on the PC's keyboard, by HID usage, as the keyboard
// hook saw them go down and up. Unlike the forwarding's tables, nothing here is
// forgotten when the host is told that everything is released: the operator's
// fingers stay where they are.
class PhysicalKeys {
 public:
  static constexpr std::size_t kUsageCount = 256;

  void Press(std::int32_t usage);
  void Release(std::int32_t usage);
  // Direct control starts: keys held since went down while nobody watched.
  void Clear() { held_.reset(); }
  bool Holds(std::int32_t usage) const;

 private:
  std::bitset<kUsageCount> held_;
};

// F12 or the key left of 1 is held: the stop chord may be complete.
bool HoldsStopKey(const PhysicalKeys& keys);

// The stop chord is held: Ctrl and Shift, each as the hook saw it or as the
// system's key state says (a key that went down while the hook was gone or before
// it came reached the PC, and only the system knows it), with F12 or the key
// left of 1 as the hook saw it.
bool HoldsStopChord(const PhysicalKeys& keys, bool ctrl_down, bool shift_down);

}  // namespace zek
