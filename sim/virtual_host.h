// One Bluetooth host behind a device slot, as far as the emulated input goes: it
// decodes the HID input reports the device forwards to it and keeps what a host
// would see — keys held, pointer position, wheel, media key, touch contact.
//
// The decoder is written from the report layouts alone, apart from the panel's
// report builders, so that tests compare two independent readings of the bytes.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <vector>

namespace zek::sim {

// Report IDs and the length of each report, report ID included.
inline constexpr std::uint8_t kKeyboardReportId = 1;
inline constexpr std::uint8_t kMouseReportId = 2;
inline constexpr std::uint8_t kConsumerReportId = 4;
inline constexpr std::uint8_t kTouchReportId = 8;
inline constexpr std::size_t kKeyboardReportLength = 9;
inline constexpr std::size_t kMouseReportLength = 5;
inline constexpr std::size_t kConsumerReportLength = 3;
inline constexpr std::size_t kTouchReportLength = 7;

struct VirtualHostState {
  // Keyboard
  std::set<std::uint8_t> keys;        // key usages (4 … 223) held now
  std::vector<std::uint8_t> pressed;  // every key usage in the order it went down
  std::uint8_t modifiers = 0;         // bit n: usage 224 + n held
  // Mouse: relative moves summed since the host was created
  std::uint8_t buttons = 0;  // bit 0 … 4: buttons 1 … 5
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t wheel = 0;
  // Consumer control
  std::uint16_t consumer = 0;                  // the usage of the last report; 0 = released
  std::vector<std::uint16_t> consumerPressed;  // every non-zero usage in the order sent
  // Touch digitizer (absolute)
  std::int32_t touchPressure = 0;  // 0 … 1023
  bool touchContact = false;       // contact flag
  bool touchTip = false;           // tip switch
  bool touchBarrel = false;        // barrel switch
  bool touchInvert = false;        // invert
  std::int32_t touchX = 0;         // 0 … 4095
  std::int32_t touchY = 0;
  // Reports seen, per kind; a report of unknown ID or wrong length is malformed.
  std::int32_t keyboardReports = 0;
  std::int32_t mouseReports = 0;
  std::int32_t consumerReports = 0;
  std::int32_t touchReports = 0;
  std::int32_t malformedReports = 0;

  std::int32_t TotalReports() const {
    return keyboardReports + mouseReports + consumerReports + touchReports + malformedReports;
  }
};

// Not thread-safe: the device that owns it serialises access.
class VirtualHost {
 public:
  // report: one input report, report ID first, exactly as long as its kind.
  void Receive(std::span<const std::uint8_t> report);
  const VirtualHostState& State() const { return state_; }

 private:
  void ReceiveKeyboard(std::span<const std::uint8_t> data);
  void ReceiveMouse(std::span<const std::uint8_t> data);
  void ReceiveConsumer(std::span<const std::uint8_t> data);
  void ReceiveTouch(std::span<const std::uint8_t> data);

  VirtualHostState state_;
};

}  // namespace zek::sim
