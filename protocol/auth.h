// The admit/refuse decision on a device's MsgAuth answer.
//
// MsgAuth payload:
//   offset  width  field
//   0       8      SystemID  (key source; bytes 6 and 7 become rand)
//   8       2      Hardware
//   10      2      Firmware
//   12      2      Software
//   14      16     Datetime  (one byte per character)
//   30      16     Cipher    (XXTEA of the expected text under the key)
//
// Key: SystemID as 16 upper-case hex digits; those ASCII bytes are the 128-bit key.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "common/bytes.h"
#include "protocol/hid_report.h"

namespace zek {

inline constexpr std::size_t kAuthMinPayload = 46;

struct TDevAuth {
  std::array<std::uint8_t, 8> SystemID{};
  std::array<std::uint8_t, 2> Hardware{};
  std::array<std::uint8_t, 2> Firmware{};
  std::array<std::uint8_t, 2> Software{};
  std::string Datetime;
  std::array<std::uint8_t, 16> Cipher{};
};

struct TAuthDecision {
  TDevAuth auth;                       // the fields the payload held
  std::array<std::uint8_t, 2> rand{};  // SystemID bytes 6 and 7, always taken
  std::string keyText;                 // empty when the payload is too short
  Bytes plain;                         // the decrypted block; empty when too short
  bool admit = false;
};

// payload: the n payload bytes of the message (n = payload.size(), at most 57).
// SystemID bytes the payload does not reach read as zero.
TAuthDecision CheckAuthMessage(std::span<const std::uint8_t> payload,
                               std::span<const char, 16> expected_text);
// The same for a whole checked message: the fields are read at their fixed places in
// the report, n from its length byte.
TAuthDecision CheckAuthMessage(const THIDbuffer& data, std::span<const char, 16> expected_text);

// Bytes 0 … last_index as upper-case hex, two digits each.
std::string BytesToHex(std::span<const std::uint8_t> bytes, std::size_t last_index);

}  // namespace zek
