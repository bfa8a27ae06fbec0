// Device messages and authentication answers as a device would send them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "protocol/hid_report.h"

namespace zek::fakes {

// code, n, payload, XOR check byte, zeros.
THIDbuffer Message(std::uint8_t code, std::span<const std::uint8_t> payload);
THIDbuffer Message(std::uint8_t code, std::initializer_list<std::uint8_t> payload);

// MsgStatus of three slots, all idle, with the given loop count.
THIDbuffer StatusWithLoopCount(std::uint16_t loop_count);

// A device identity with a cipher block and the expected text it decrypts to: a
// panel built with `expectedText` admits `Answer()`. Built by decryption, so no
// encryption is needed here.
struct AuthIdentity {
  std::array<std::uint8_t, 8> systemId{};
  std::array<std::uint8_t, 16> cipher{};
  std::array<char, 16> expectedText{};

  // MsgAuth with the payload cut to `length` bytes (46: complete).
  THIDbuffer Answer(std::size_t length = 46) const;
  // The same answer with one cipher bit flipped: decrypts to something else.
  THIDbuffer CounterfeitAnswer() const;
};

AuthIdentity MakeAuthIdentity();

}  // namespace zek::fakes
