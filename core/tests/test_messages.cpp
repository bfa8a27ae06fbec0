#include "core/tests/test_messages.h"

#include <algorithm>

#include "protocol/auth.h"
#include "protocol/frame.h"
#include "protocol/messages.h"
#include "protocol/xxtea.h"

namespace zek::fakes {

THIDbuffer Message(std::uint8_t code, std::span<const std::uint8_t> payload) {
  // A device message is a command frame without its report-ID byte.
  const TFrame frame = BuildFrame(code, payload);
  THIDbuffer data{};
  std::copy(frame.begin() + 1, frame.end(), data.begin());
  return data;
}

THIDbuffer Message(std::uint8_t code, std::initializer_list<std::uint8_t> payload) {
  return Message(code, std::span<const std::uint8_t>(payload.begin(), payload.size()));
}

THIDbuffer StatusWithLoopCount(std::uint16_t loop_count) {
  std::array<std::uint8_t, 16> payload{};
  payload[2] = static_cast<std::uint8_t>(loop_count);
  payload[3] = static_cast<std::uint8_t>(loop_count >> 8);
  return Message(kMsgStatus, payload);
}

namespace {

std::vector<std::uint8_t> AuthPayload(const AuthIdentity& id,
                                      const std::array<std::uint8_t, 16>& cipher) {
  std::vector<std::uint8_t> payload(id.systemId.begin(), id.systemId.end());
  const std::uint8_t versions[6] = {0x01, 0x00, 0x02, 0x00, 0x03, 0x00};
  payload.insert(payload.end(), std::begin(versions), std::end(versions));
  const char date[] = "2024-05-06 07:08";  // 16 characters
  payload.insert(payload.end(), date, date + 16);
  payload.insert(payload.end(), cipher.begin(), cipher.end());
  return payload;
}

}  // namespace

THIDbuffer AuthIdentity::Answer(std::size_t length) const {
  std::vector<std::uint8_t> payload = AuthPayload(*this, cipher);
  payload.resize(std::min(length, payload.size()));
  return Message(kMsgAuth, payload);
}

THIDbuffer AuthIdentity::CounterfeitAnswer() const {
  std::array<std::uint8_t, 16> forged = cipher;
  forged[5] ^= 0x01;
  return Message(kMsgAuth, AuthPayload(*this, forged));
}

AuthIdentity MakeAuthIdentity() {
  AuthIdentity id;
  id.systemId = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71};
  id.cipher = {0x3C, 0x9A, 0x51, 0xE7, 0x08, 0x44, 0xB2, 0x6D,
               0xF1, 0x13, 0x87, 0x2A, 0xC5, 0x90, 0x5E, 0x0B};
  const std::string key = BytesToHex(id.systemId, id.systemId.size() - 1);
  const Bytes plain = XXTEA::DecryptBytes(
      id.cipher, std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
  std::copy_n(plain.begin(), id.expectedText.size(), id.expectedText.begin());
  return id;
}

}  // namespace zek::fakes
