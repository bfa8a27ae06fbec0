// Device messages: the 60 data bytes of one input report.
//
//   offset  width    meaning
//   0       1        message code
//   1       1        payload length n, 0 … 57
//   2       n        payload
//   2+n     1        check byte: XOR of offsets 0 … 1+n
//
// Validation and decoding only; applying a message to the device table is core's job.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "protocol/hid_report.h"

namespace zek {

enum MessageCode : std::uint8_t {
  kMsgStatus = 0x30,         // '0'
  kMsgAuth = 0x34,           // '4'
  kMsgConfig = 0x38,         // '8'
  kMsgScriptWritten = 0x45,  // 'E'
};

inline constexpr std::size_t kMsgCodeOffset = 0;
inline constexpr std::size_t kMsgLengthOffset = 1;
inline constexpr std::size_t kMsgPayloadOffset = 2;
inline constexpr std::size_t kMaxMessagePayload = 57;
inline constexpr int kSlotCount = 3;

enum class MessageCheck { Valid, BadLength, BadCheckByte };

// The reader thread's test of one report: n within 57 and the check byte right.
MessageCheck CheckDeviceMessage(const THIDbuffer& data);

// One of the four codes above; every other code is ignored.
bool IsKnownMessageCode(std::uint8_t code);

// The payload of a checked message (n bytes).
std::span<const std::uint8_t> MessagePayload(const THIDbuffer& data);

struct TStatusMessage {
  bool isRunScript = false;
  std::int32_t repeatCount = 0;
  std::int32_t subs = 0;  // 0 … 3
  std::array<bool, kSlotCount> connected{};
  std::array<bool, kSlotCount> secured{};
  std::array<std::int32_t, kSlotCount> rssi{};  // slots at or beyond subs stay false / 0
};
TStatusMessage DecodeStatus(const THIDbuffer& data);

struct TConfigMessage {
  bool autoScript = false;
  std::int32_t stepMouse = 0;
  std::int32_t stepTouch = 0;
  std::int32_t vid = 0;
  std::int32_t pid = 0;
  std::string bleName;  // UTF-8, invalid sequences replaced, trimmed
};
TConfigMessage DecodeConfig(const THIDbuffer& data);

// The text of the box a MsgScriptWritten asks for.
std::string ScriptWrittenText(const THIDbuffer& data);

}  // namespace zek
