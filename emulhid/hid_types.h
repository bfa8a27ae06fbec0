// Types, limits, usages and report kinds of the emulated keyboard, mouse,
// consumer control and touch digitizer.
#pragma once

#include <cstdint>
#include <vector>

namespace zek {

// One entry of an input state table.
struct TUsageValue {
  std::int32_t usage = 0;
  std::int32_t value = 0;

  friend bool operator==(const TUsageValue&, const TUsageValue&) = default;
};

using TIntArray = std::vector<std::int32_t>;

// Limits the builders clamp to.
inline constexpr std::int32_t MouseMaxXY = 127;
inline constexpr std::int32_t MouseMaxWheel = 127;
inline constexpr std::int32_t TouchMaxPressure = 1023;  // 10 bits
inline constexpr std::int32_t TouchMaxX = 3840;         // 12 bits
inline constexpr std::int32_t TouchMaxY = 3840;         // 12 bits

// Report kinds: the only way the rest of the panel asks for a report.
inline constexpr int kReportKeyboard = 1;
inline constexpr int kReportMouse = 3;
inline constexpr int kReportTouch = 4;
inline constexpr int kReportConsumer = 10;

// Report IDs the device expects for each kind.
inline constexpr std::uint8_t kReportIdKeyboard = 1;
inline constexpr std::uint8_t kReportIdMouse = 2;
inline constexpr std::uint8_t kReportIdTouch = 8;
inline constexpr std::uint8_t kReportIdConsumer = 4;

// Keyboard/Keypad page: key usages and the eight modifiers (LeftControl …
// RightGUI), whose order gives their bit in the modifier byte.
inline constexpr std::int32_t kUsageFirstKey = 4;
inline constexpr std::int32_t kUsageLastKey = 223;
inline constexpr std::int32_t kUsageLeftControl = 224;
inline constexpr std::int32_t kUsageLeftShift = 225;
inline constexpr std::int32_t kUsageLeftAlt = 226;
inline constexpr std::int32_t kUsageLeftGui = 227;
inline constexpr std::int32_t kUsageRightControl = 228;
inline constexpr std::int32_t kUsageRightShift = 229;
inline constexpr std::int32_t kUsageRightAlt = 230;
inline constexpr std::int32_t kUsageRightGui = 231;

// Mouse table: buttons 1 … 5, X and Y of the Generic Desktop page, and 50,
// which stands for the wheel.
inline constexpr std::int32_t kUsageButtonLeft = 1;
inline constexpr std::int32_t kUsageButtonRight = 2;
inline constexpr std::int32_t kUsageButtonMiddle = 3;
inline constexpr std::int32_t kUsageButton4 = 4;
inline constexpr std::int32_t kUsageButton5 = 5;
inline constexpr std::int32_t kUsageX = 48;
inline constexpr std::int32_t kUsageY = 49;
inline constexpr std::int32_t kUsageWheel = 50;

// Touch table: pressure, contact flag, absolute X/Y (kUsageX, kUsageY) and the
// Digitizer page's Tip Switch, Barrel Switch and Invert.
inline constexpr std::int32_t kUsageTouchPressure = 1;
inline constexpr std::int32_t kUsageTouchContact = 2;
inline constexpr std::int32_t kUsageTipSwitch = 0x42;
inline constexpr std::int32_t kUsageBarrelSwitch = 0x44;
inline constexpr std::int32_t kUsageInvert = 0x3C;

}  // namespace zek
