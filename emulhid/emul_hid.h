// The panel's picture of the input it emulates towards the Bluetooth hosts —
// keys held, mouse buttons and pending movement, touch contact, media key —
// and the builders that turn each table into its HID input report.
//
// UI thread only; no locking. The panel keeps one instance for its lifetime;
// a fresh instance is the start state (all counts and ConsumerValue 0).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "emulhid/hid_types.h"
#include "emulhid/report_bytes.h"

namespace zek {

// Room of each table. An operation writes the entry at index count before it
// tests the limit, so each table has one entry more than its largest count.
inline constexpr std::size_t kKeyListRoom = 1024;
inline constexpr std::size_t kMouseListRoom = 10;
inline constexpr std::size_t kTouchListRoom = 10;

class EmulHid {
 public:
  using TKeyList = std::array<TUsageValue, kKeyListRoom>;
  using TPointerList = std::array<TUsageValue, kMouseListRoom>;
  static_assert(kMouseListRoom == kTouchListRoom);

  // Records a key as held; true only when a new entry was appended. Holes are
  // never reused. Usage 0 and a 1024th entry are refused.
  bool KeyAdd(std::int32_t usage);
  // Records a key as released, leaving a hole; true when the usage was held.
  bool KeyRemove(std::int32_t usage);
  void KeyClear() { FKeyCount = 0; }
  // The held usages (holes skipped) in table order.
  TIntArray KeyUsages() const;

  // Set the value of a usage; true only when a new entry was appended. At most
  // nine distinct usages; a table whose values are all 0 empties itself.
  bool MouseSet(std::int32_t usage, std::int32_t value);
  bool TouchSet(std::int32_t usage, std::int32_t value);
  void PointerClear() {
    FMouseCount = 0;
    FTouchCount = 0;
  }

  // A Consumer-page usage (0: no key); only its low 16 bits are sent.
  void SetConsumer(std::int32_t value) { FConsumerValue = value; }

  // Each builder prefixes report_id when it is not 0.
  ReportBytes BuildKeyboardReport(std::uint8_t report_id) const;
  // Consumes the pending X, Y and wheel movement.
  ReportBytes BuildMouseReport(std::uint8_t report_id);
  ReportBytes BuildConsumerReport(std::uint8_t report_id) const;
  ReportBytes BuildTouchReport(std::uint8_t report_id) const;
  // The report of one kind (kReportKeyboard …) with its report ID; empty for
  // any other kind.
  ReportBytes BuildReport(int kind);

  // Read-only views. Only entries below the count are in use.
  const TKeyList& KeyList() const { return FKeyList; }
  std::int32_t KeyCount() const { return FKeyCount; }
  const TPointerList& MouseList() const { return FMouseList; }
  std::int32_t MouseCount() const { return FMouseCount; }
  const TPointerList& TouchList() const { return FTouchList; }
  std::int32_t TouchCount() const { return FTouchCount; }
  std::int32_t ConsumerValue() const { return FConsumerValue; }

 private:
  TKeyList FKeyList{};
  std::int32_t FKeyCount = 0;
  TPointerList FMouseList{};
  std::int32_t FMouseCount = 0;
  TPointerList FTouchList{};
  std::int32_t FTouchCount = 0;
  std::int32_t FConsumerValue = 0;
};

}  // namespace zek
