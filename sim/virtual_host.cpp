#include "sim/virtual_host.h"

namespace zek::sim {

namespace {

// Keyboard report after the ID:  0 modifiers | 1 reserved | 2 … 7 key usages
constexpr std::size_t kKeyModifiers = 0;
constexpr std::size_t kKeyFirstUsage = 2;
constexpr std::size_t kKeyUsageSlots = 6;
// Usages 1 … 3 are the error codes a keyboard sends when it cannot tell which keys
// are down (roll-over); a host then keeps the keys it had.
constexpr std::uint8_t kFirstKeyUsage = 4;
constexpr std::uint8_t kLastKeyUsage = 223;

// Mouse report after the ID:  0 buttons (bits 0 … 4) | 1 X | 2 Y | 3 wheel, signed bytes
constexpr std::size_t kMouseButtons = 0;
constexpr std::size_t kMouseX = 1;
constexpr std::size_t kMouseY = 2;
constexpr std::size_t kMouseWheel = 3;
constexpr std::uint8_t kMouseButtonMask = 0x1F;

// Consumer report after the ID:  0 … 1 usage, little-endian

// Touch report after the ID:
//   0  pressure bits 0 … 7
//   1  bits 0 … 1 pressure bits 8 … 9 | bit 2 contact | bit 3 tip | bit 4 barrel | bit 5 invert
//   2  X bits 0 … 7      3  bits 0 … 3: X bits 8 … 11
//   4  Y bits 0 … 7      5  bits 0 … 3: Y bits 8 … 11
constexpr std::size_t kTouchPressureLow = 0;
constexpr std::size_t kTouchFlags = 1;
constexpr std::size_t kTouchXLow = 2;
constexpr std::size_t kTouchXHigh = 3;
constexpr std::size_t kTouchYLow = 4;
constexpr std::size_t kTouchYHigh = 5;
constexpr std::uint8_t kTouchPressureHighMask = 0x03;
constexpr std::uint8_t kTouchContactBit = 0x04;
constexpr std::uint8_t kTouchTipBit = 0x08;
constexpr std::uint8_t kTouchBarrelBit = 0x10;
constexpr std::uint8_t kTouchInvertBit = 0x20;
constexpr std::uint8_t kTouchCoordinateHighMask = 0x0F;

std::int32_t Signed(std::uint8_t byte) {
  return static_cast<std::int8_t>(byte);
}

}  // namespace

void VirtualHost::Receive(std::span<const std::uint8_t> report) {
  if (report.empty()) {
    ++state_.malformedReports;
    return;
  }
  const std::span<const std::uint8_t> data = report.subspan(1);
  const auto is = [&](std::size_t length) { return report.size() == length; };
  switch (report[0]) {
    case kKeyboardReportId:
      if (is(kKeyboardReportLength)) return ReceiveKeyboard(data);
      break;
    case kMouseReportId:
      if (is(kMouseReportLength)) return ReceiveMouse(data);
      break;
    case kConsumerReportId:
      if (is(kConsumerReportLength)) return ReceiveConsumer(data);
      break;
    case kTouchReportId:
      if (is(kTouchReportLength)) return ReceiveTouch(data);
      break;
    default:
      break;
  }
  ++state_.malformedReports;
}

void VirtualHost::ReceiveKeyboard(std::span<const std::uint8_t> data) {
  ++state_.keyboardReports;
  state_.modifiers = data[kKeyModifiers];
  std::set<std::uint8_t> keys;
  for (std::size_t i = 0; i < kKeyUsageSlots; ++i) {
    const std::uint8_t usage = data[kKeyFirstUsage + i];
    if (usage == 0) continue;
    if (usage < kFirstKeyUsage) return;  // roll-over: keep the keys held before
    if (usage <= kLastKeyUsage) keys.insert(usage);
  }
  for (const std::uint8_t usage : keys) {
    if (!state_.keys.contains(usage)) state_.pressed.push_back(usage);
  }
  state_.keys = std::move(keys);
}

void VirtualHost::ReceiveMouse(std::span<const std::uint8_t> data) {
  ++state_.mouseReports;
  state_.buttons = data[kMouseButtons] & kMouseButtonMask;
  state_.x += Signed(data[kMouseX]);
  state_.y += Signed(data[kMouseY]);
  state_.wheel += Signed(data[kMouseWheel]);
}

void VirtualHost::ReceiveConsumer(std::span<const std::uint8_t> data) {
  ++state_.consumerReports;
  state_.consumer = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
  if (state_.consumer != 0) state_.consumerPressed.push_back(state_.consumer);
}

void VirtualHost::ReceiveTouch(std::span<const std::uint8_t> data) {
  ++state_.touchReports;
  const std::uint8_t flags = data[kTouchFlags];
  state_.touchPressure = data[kTouchPressureLow] | ((flags & kTouchPressureHighMask) << 8);
  state_.touchContact = (flags & kTouchContactBit) != 0;
  state_.touchTip = (flags & kTouchTipBit) != 0;
  state_.touchBarrel = (flags & kTouchBarrelBit) != 0;
  state_.touchInvert = (flags & kTouchInvertBit) != 0;
  state_.touchX = data[kTouchXLow] | ((data[kTouchXHigh] & kTouchCoordinateHighMask) << 8);
  state_.touchY = data[kTouchYLow] | ((data[kTouchYHigh] & kTouchCoordinateHighMask) << 8);
}

}  // namespace zek::sim
