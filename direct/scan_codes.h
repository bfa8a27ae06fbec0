// The fixed table that joins the keys direct control can forward — identified
// by the scan code the keyboard hook reports — to HID Keyboard/Keypad-page
// usages. A key missing here reaches the host as nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zek {

// Added to the hook's scan code when the hook marks the key as extended.
inline constexpr std::int32_t kScanExtended = 0xE000;

// The code the lookup takes for one key event of the keyboard hook.
constexpr std::int32_t LookupScanCode(std::int32_t scan_code, bool extended) {
  return extended ? scan_code + kScanExtended : scan_code;
}

// One key. Legends are the key-cap texts (UTF-8), kept for reference only.
struct TKeyCodeEntry {
  std::int32_t Scan;
  std::int32_t HidUsage;
  std::string_view Legend;
  std::string_view ShiftLegend;  // empty where the key has none
};

inline constexpr std::size_t kKeyCodeCount = 110;

// The order matters: the lookup takes the first match, and some scan codes
// stand in more than one record.
extern const std::array<TKeyCodeEntry, kKeyCodeCount> KeyCodeTable;

// The HidUsage of the first record whose Scan is code; 0 when none matches.
std::int32_t ScanCodeToUsage(std::int32_t code);

}  // namespace zek
