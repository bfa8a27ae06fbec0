#include "emulhid/emul_hid.h"

#include <span>

namespace zek {
namespace {

// Index of the first counted entry holding usage, or count when there is none.
std::int32_t FindUsage(std::span<const TUsageValue> list, std::int32_t count, std::int32_t usage) {
  std::int32_t i = 0;
  while (i < count && list[i].usage != usage) ++i;
  return i;
}

bool AnyValueSet(std::span<const TUsageValue> list, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    if (list[i].value != 0) return true;
  }
  return false;
}

// MouseSet and TouchSet: the same rules, each on its own table.
bool SetPointerUsage(std::span<TUsageValue> list, std::int32_t& count, std::int32_t usage,
                     std::int32_t value) {
  bool appended = false;
  if (usage != 0) {
    const std::int32_t i = FindUsage(list, count, usage);
    // Written before the limit test; the room has one spare entry for it.
    list[i] = {usage, value};
    if (i == count) {
      ++count;
      if (count == static_cast<std::int32_t>(list.size())) {
        --count;
      } else {
        appended = true;
      }
    }
  }
  // Released buttons and consumed movement leave all-zero tables; they empty
  // themselves here, on the next set, whatever its usage.
  if (!AnyValueSet(list, count)) count = 0;
  return appended;
}

std::int32_t ClampSigned(std::int32_t v, std::int32_t limit) {
  if (v > limit) return limit;
  if (v < -limit) return -limit;
  return v;
}

std::int32_t ClampUnsigned(std::int32_t v, std::int32_t limit) {
  if (v > limit) return limit;
  if (v < 0) return 0;
  return v;
}

std::uint8_t Low8(std::int32_t v) {
  return static_cast<std::uint8_t>(v & 0xFF);
}

// A zeroed report whose layout starts after the report ID byte, or at byte 0
// when the ID is 0.
ReportBytes NewReport(std::uint8_t report_id, std::size_t layout_size) {
  ReportBytes report(report_id == 0 ? layout_size : layout_size + 1);
  if (report_id != 0) report[0] = report_id;
  return report;
}

std::uint8_t* Layout(ReportBytes& report, std::uint8_t report_id) {
  return report.data() + (report_id == 0 ? 0 : 1);
}

// Keyboard report (after the optional report ID):
//   0     modifiers: bit n = usage 224 + n (LeftControl … RightGUI)
//   1     reserved, 0
//   2..7  key usages 4 … 223 in table order; extra keys dropped, free places 0
constexpr std::size_t kKeyboardModifiersOffset = 0;
constexpr std::size_t kKeyboardKeysOffset = 2;
constexpr std::size_t kKeyboardKeySlots = 6;
constexpr std::size_t kKeyboardLayoutSize = 8;

// Mouse report (after the optional report ID):
//   0  buttons: bit n = button usage n + 1 with value >= 1 (five buttons), bits 5–7 0
//   1  X, clamped to ±MouseMaxXY, two's complement
//   2  Y, clamped to ±MouseMaxXY, two's complement
//   3  wheel, clamped to ±MouseMaxWheel, two's complement
constexpr std::size_t kMouseButtonsOffset = 0;
constexpr std::size_t kMouseXOffset = 1;
constexpr std::size_t kMouseYOffset = 2;
constexpr std::size_t kMouseWheelOffset = 3;
constexpr std::size_t kMouseLayoutSize = 4;

// Consumer report (after the optional report ID):
//   0..1  ConsumerValue bits 0–15, little-endian
constexpr std::size_t kConsumerUsageOffset = 0;
constexpr std::size_t kConsumerLayoutSize = 2;

// Touch report (after the optional report ID):
//   0  pressure bits 0–7 (usage 1 when above 0, at most TouchMaxPressure)
//   1  bits 0–1 pressure bits 8–9; bit 2 contact (usage 2); bit 3 tip switch
//      (66); bit 4 barrel switch (68); bit 5 invert (60); bits 6–7 0
//   2  X bits 0–7 (usage 48, clamped to 0 … TouchMaxX)
//   3  bits 0–3 X bits 8–11
//   4  Y bits 0–7 (usage 49, clamped to 0 … TouchMaxY)
//   5  bits 0–3 Y bits 8–11
constexpr std::size_t kTouchPressureOffset = 0;
constexpr std::size_t kTouchFlagsOffset = 1;
constexpr std::size_t kTouchXOffset = 2;
constexpr std::size_t kTouchYOffset = 4;
constexpr std::size_t kTouchLayoutSize = 6;
constexpr std::uint8_t kTouchPressureHighMask = 0x03;  // in the flags byte
constexpr std::uint8_t kTouchContactBit = 1u << 2;
constexpr std::uint8_t kTouchTipSwitchBit = 1u << 3;
constexpr std::uint8_t kTouchBarrelSwitchBit = 1u << 4;
constexpr std::uint8_t kTouchInvertBit = 1u << 5;
constexpr std::uint8_t kTouchCoordinateHighMask = 0x0F;

// A 12-bit coordinate: low byte, then bits 8–11 in the next byte.
void PutTouchCoordinate(std::uint8_t* at, std::int32_t v) {
  at[0] = Low8(v);
  at[1] = static_cast<std::uint8_t>((v >> 8) & kTouchCoordinateHighMask);
}

}  // namespace

bool EmulHid::KeyAdd(std::int32_t usage) {
  if (usage == 0) return false;
  const std::int32_t i = FindUsage(FKeyList, FKeyCount, usage);
  // Written before the limit test; the room has one spare entry for it.
  FKeyList[i] = {usage, 1};
  if (i < FKeyCount) return false;
  ++FKeyCount;
  if (FKeyCount == static_cast<std::int32_t>(kKeyListRoom)) {
    --FKeyCount;
    return false;
  }
  return true;
}

bool EmulHid::KeyRemove(std::int32_t usage) {
  if (usage == 0) return false;
  const std::int32_t i = FindUsage(FKeyList, FKeyCount, usage);
  const bool found = i < FKeyCount;
  if (found) {
    FKeyList[i] = {0, 0};
    // Only the last entry gives its place back; holes before it stay counted.
    if (i == FKeyCount - 1) --FKeyCount;
  }
  if (!AnyValueSet(FKeyList, FKeyCount)) FKeyCount = 0;
  return found;
}

TIntArray EmulHid::KeyUsages() const {
  std::size_t held = 0;
  for (std::int32_t i = 0; i < FKeyCount; ++i) {
    if (FKeyList[i].usage != 0) ++held;
  }
  TIntArray usages(held);
  std::size_t k = 0;
  for (std::int32_t i = 0; i < FKeyCount; ++i) {
    if (FKeyList[i].usage != 0) usages[k++] = FKeyList[i].usage;
  }
  return usages;
}

bool EmulHid::MouseSet(std::int32_t usage, std::int32_t value) {
  return SetPointerUsage(FMouseList, FMouseCount, usage, value);
}

bool EmulHid::TouchSet(std::int32_t usage, std::int32_t value) {
  return SetPointerUsage(FTouchList, FTouchCount, usage, value);
}

ReportBytes EmulHid::BuildKeyboardReport(std::uint8_t report_id) const {
  ReportBytes report = NewReport(report_id, kKeyboardLayoutSize);
  std::uint8_t* out = Layout(report, report_id);
  std::size_t keys = 0;
  for (std::int32_t i = 0; i < FKeyCount; ++i) {
    const std::int32_t usage = FKeyList[i].usage;
    if (usage >= kUsageLeftControl && usage <= kUsageRightGui) {
      out[kKeyboardModifiersOffset] |= static_cast<std::uint8_t>(1u << (usage - kUsageLeftControl));
    } else if (usage >= kUsageFirstKey && usage <= kUsageLastKey && keys < kKeyboardKeySlots) {
      out[kKeyboardKeysOffset + keys++] = static_cast<std::uint8_t>(usage);
    }
  }
  return report;
}

ReportBytes EmulHid::BuildMouseReport(std::uint8_t report_id) {
  ReportBytes report = NewReport(report_id, kMouseLayoutSize);
  std::uint8_t* out = Layout(report, report_id);
  for (std::int32_t i = 0; i < FMouseCount; ++i) {
    TUsageValue& entry = FMouseList[i];
    switch (entry.usage) {
      case kUsageButtonLeft:
      case kUsageButtonRight:
      case kUsageButtonMiddle:
      case kUsageButton4:
      case kUsageButton5:
        if (entry.value >= 1) {
          out[kMouseButtonsOffset] |= static_cast<std::uint8_t>(1u << (entry.usage - 1));
        }
        break;
      // Movement is relative: it is sent once, then consumed.
      case kUsageX:
        out[kMouseXOffset] = Low8(ClampSigned(entry.value, MouseMaxXY));
        entry.value = 0;
        break;
      case kUsageY:
        out[kMouseYOffset] = Low8(ClampSigned(entry.value, MouseMaxXY));
        entry.value = 0;
        break;
      case kUsageWheel:
        out[kMouseWheelOffset] = Low8(ClampSigned(entry.value, MouseMaxWheel));
        entry.value = 0;
        break;
      default:
        break;
    }
  }
  return report;
}

ReportBytes EmulHid::BuildConsumerReport(std::uint8_t report_id) const {
  ReportBytes report = NewReport(report_id, kConsumerLayoutSize);
  std::uint8_t* out = Layout(report, report_id);
  out[kConsumerUsageOffset] = Low8(FConsumerValue);
  out[kConsumerUsageOffset + 1] = Low8(FConsumerValue >> 8);
  return report;
}

ReportBytes EmulHid::BuildTouchReport(std::uint8_t report_id) const {
  ReportBytes report = NewReport(report_id, kTouchLayoutSize);
  std::uint8_t* out = Layout(report, report_id);
  std::uint8_t& flags = out[kTouchFlagsOffset];
  for (std::int32_t i = 0; i < FTouchCount; ++i) {
    const TUsageValue& entry = FTouchList[i];
    const bool on = entry.value > 0;
    switch (entry.usage) {
      case kUsageTouchPressure:
        if (on) {
          const std::int32_t pressure = ClampUnsigned(entry.value, TouchMaxPressure);
          out[kTouchPressureOffset] = Low8(pressure);
          flags |= static_cast<std::uint8_t>((pressure >> 8) & kTouchPressureHighMask);
        }
        break;
      case kUsageTouchContact:
        if (on) flags |= kTouchContactBit;
        break;
      case kUsageTipSwitch:
        if (on) flags |= kTouchTipSwitchBit;
        break;
      case kUsageBarrelSwitch:
        if (on) flags |= kTouchBarrelSwitchBit;
        break;
      case kUsageInvert:
        if (on) flags |= kTouchInvertBit;
        break;
      case kUsageX:
        PutTouchCoordinate(out + kTouchXOffset, ClampUnsigned(entry.value, TouchMaxX));
        break;
      case kUsageY:
        PutTouchCoordinate(out + kTouchYOffset, ClampUnsigned(entry.value, TouchMaxY));
        break;
      default:
        break;
    }
  }
  return report;
}

ReportBytes EmulHid::BuildReport(int kind) {
  switch (kind) {
    case kReportKeyboard:
      return BuildKeyboardReport(kReportIdKeyboard);
    case kReportMouse:
      return BuildMouseReport(kReportIdMouse);
    case kReportTouch:
      return BuildTouchReport(kReportIdTouch);
    case kReportConsumer:
      return BuildConsumerReport(kReportIdConsumer);
    default:
      return {};
  }
}

}  // namespace zek
