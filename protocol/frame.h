// Command frames: everything the panel tells a device is one 61-byte output report.
//
//   offset  width    meaning
//   0       1        report ID, always 0
//   1       1        command code
//   2       1        payload length n, 0 … 57
//   3       n        payload
//   3+n     1        check byte: XOR of offsets 1 … 2+n (code, length, payload)
//   4+n …   57-n     zero
//
// Multi-byte payload numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/hid_report.h"

namespace zek {

using TFrame = THIDreport;

inline constexpr std::size_t kFrameReportIdOffset = 0;
inline constexpr std::size_t kFrameCodeOffset = 1;
inline constexpr std::size_t kFrameLengthOffset = 2;
inline constexpr std::size_t kFramePayloadOffset = 3;
inline constexpr std::size_t kMaxFramePayload = 57;
inline constexpr std::uint8_t kFrameReportId = 0;

// Command codes (the ASCII character each equals in the comment).
enum CommandCode : std::uint8_t {
  kCmdReset = 0x2F,         // '/'
  kCmdQueryStatus = 0x30,   // '0'
  kCmdQueryAuth = 0x34,     // '4'
  kCmdQueryConfig = 0x38,   // '8'
  kCmdRunScript = 0x41,     // 'A'
  kCmdWriteScript = 0x45,   // 'E'
  kCmdAutoScript = 0x49,    // 'I'
  kCmdSetStep = 0x4A,       // 'J'
  kCmdSetPasskey = 0x4C,    // 'L'
  kCmdSetBleName = 0x4D,    // 'M'
  kCmdSetBleVidPid = 0x4E,  // 'N'
};

// A zeroed frame with code, length, payload and check byte. The payload must not
// exceed kMaxFramePayload bytes (longer input is cut there).
TFrame BuildFrame(std::uint8_t code, std::span<const std::uint8_t> payload);

}  // namespace zek
