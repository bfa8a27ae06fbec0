#include "protocol/messages.h"

#include <algorithm>
#include <string_view>

#include "common/bytes.h"
#include "common/texts.h"
#include "common/utf.h"

namespace zek {

namespace {

// Every offset below is a fixed position inside the 60-byte buffer, so no decoder
// can read past it whatever the length byte claims.
constexpr std::size_t At(std::size_t payload_offset) {
  return kMsgPayloadOffset + payload_offset;
}

std::size_t PayloadLength(const THIDbuffer& data) {
  return data[kMsgLengthOffset];
}

// MsgStatus payload:
//   0        script run state, 2 = running
//   1        unused
//   2        loop count, 16-bit little-endian
//   4 + 4k   slot k state: bit 0 link up, bit 1 link secured
//   5 + 4k   slot k signal strength: 0 = none, else byte - 256 dBm
//   6 + 4k   unused (2 bytes)
constexpr std::size_t kStatusRunState = 0;
constexpr std::size_t kStatusLoopCount = 2;
constexpr std::size_t kStatusFirstSlot = 4;
constexpr std::size_t kStatusSlotStride = 4;
constexpr std::size_t kSlotState = 0;
constexpr std::size_t kSlotRssi = 1;
constexpr std::uint8_t kRunStateRunning = 2;
constexpr std::uint8_t kSlotLinkUp = 0x01;
constexpr std::uint8_t kSlotLinkSecured = 0x02;
constexpr std::int32_t kRssiBias = 256;

// (n - 4) / 4 slots, truncating toward zero, but never outside what an entry holds:
// n = 0 gives none and n of 20 and more gives three.
std::int32_t StatusSlotCount(std::size_t n) {
  const auto announced =
      (static_cast<std::int32_t>(n) - static_cast<std::int32_t>(kStatusFirstSlot)) /
      static_cast<std::int32_t>(kStatusSlotStride);
  return std::clamp(announced, 0, kSlotCount);
}

// MsgConfig payload:
//   0   run the script at power-up: nonzero = yes
//   1   maximum mouse step
//   2   maximum touch step
//   3   Bluetooth VID, 16-bit little-endian
//   5   Bluetooth PID, 16-bit little-endian
//   7   Bluetooth name, UTF-8, zero-padded to 16 bytes
constexpr std::size_t kConfigAutoScript = 0;
constexpr std::size_t kConfigStepMouse = 1;
constexpr std::size_t kConfigStepTouch = 2;
constexpr std::size_t kConfigVid = 3;
constexpr std::size_t kConfigPid = 5;
constexpr std::size_t kConfigName = 7;
constexpr std::size_t kConfigNameBytes = 16;

// MsgScriptWritten payload: 0 … 1 lines written, 16-bit little-endian; n = 0 means
// the default script was restored.
constexpr std::size_t kWrittenLineCount = 0;

constexpr std::uint8_t kSpace = 0x20;
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::uint8_t kC1Lead = 0xC2;  // U+0080 … U+009F are C2 80 … C2 9F
constexpr std::uint8_t kC1First = 0x80;
constexpr std::uint8_t kC1Last = 0x9F;

bool IsBlankOrControlByte(std::uint8_t b) {
  return b <= kSpace || b == kDelete;
}
bool IsC1Pair(std::uint8_t lead, std::uint8_t trail) {
  return lead == kC1Lead && trail >= kC1First && trail <= kC1Last;
}

// Strips spaces and control characters (C0, DEL, C1) from both ends of well-formed
// UTF-8. None of their bytes can occur inside another character's sequence.
std::string TrimBlanksAndControls(std::string text) {
  auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end) {
    if (IsBlankOrControlByte(byte(begin))) {
      begin += 1;
    } else if (end - begin >= 2 && IsC1Pair(byte(begin), byte(begin + 1))) {
      begin += 2;
    } else {
      break;
    }
  }
  while (end > begin) {
    if (IsBlankOrControlByte(byte(end - 1))) {
      end -= 1;
    } else if (end - begin >= 2 && IsC1Pair(byte(end - 2), byte(end - 1))) {
      end -= 2;
    } else {
      break;
    }
  }
  return text.substr(begin, end - begin);
}

}  // namespace

MessageCheck CheckDeviceMessage(const THIDbuffer& data) {
  const std::size_t n = PayloadLength(data);
  // Beyond 57 the check byte would lie outside the report.
  if (n > kMaxMessagePayload) return MessageCheck::BadLength;
  const auto checked = std::span<const std::uint8_t>(data).first(kMsgPayloadOffset + n);
  if (XorOf(checked) != data[kMsgPayloadOffset + n]) return MessageCheck::BadCheckByte;
  return MessageCheck::Valid;
}

bool IsKnownMessageCode(std::uint8_t code) {
  switch (code) {
    case kMsgStatus:
    case kMsgAuth:
    case kMsgConfig:
    case kMsgScriptWritten:
      return true;
    default:
      return false;
  }
}

std::span<const std::uint8_t> MessagePayload(const THIDbuffer& data) {
  const std::size_t n = std::min(PayloadLength(data), kMaxMessagePayload);
  return std::span<const std::uint8_t>(data).subspan(kMsgPayloadOffset, n);
}

TStatusMessage DecodeStatus(const THIDbuffer& data) {
  TStatusMessage status;
  status.isRunScript = data[At(kStatusRunState)] == kRunStateRunning;
  status.repeatCount = GetLe16(&data[At(kStatusLoopCount)]);
  status.subs = StatusSlotCount(PayloadLength(data));
  for (std::int32_t k = 0; k < status.subs; ++k) {
    const std::size_t slot = At(kStatusFirstSlot + kStatusSlotStride * static_cast<std::size_t>(k));
    const std::uint8_t state = data[slot + kSlotState];
    const std::uint8_t rssi = data[slot + kSlotRssi];
    status.connected[k] = (state & kSlotLinkUp) != 0;
    status.secured[k] = (state & kSlotLinkSecured) != 0;
    status.rssi[k] = rssi == 0 ? 0 : static_cast<std::int32_t>(rssi) - kRssiBias;
  }
  return status;
}

TConfigMessage DecodeConfig(const THIDbuffer& data) {
  TConfigMessage config;
  config.autoScript = data[At(kConfigAutoScript)] != 0;
  config.stepMouse = data[At(kConfigStepMouse)];
  config.stepTouch = data[At(kConfigStepTouch)];
  config.vid = GetLe16(&data[At(kConfigVid)]);
  config.pid = GetLe16(&data[At(kConfigPid)]);
  const auto name = std::span<const std::uint8_t>(data).subspan(At(kConfigName), kConfigNameBytes);
  config.bleName = TrimBlanksAndControls(SanitizeUtf8(name));
  return config;
}

std::string ScriptWrittenText(const THIDbuffer& data) {
  if (PayloadLength(data) == 0) return std::string(texts::kScriptRestored);
  const std::uint16_t lines = GetLe16(&data[At(kWrittenLineCount)]);
  std::string text(texts::kScriptWrittenPrefix);
  text += std::to_string(lines);
  text += texts::kScriptWrittenSuffix;
  return text;
}

}  // namespace zek
