#include "protocol/auth.h"

#include <algorithm>

#include "protocol/messages.h"
#include "protocol/xxtea.h"

namespace zek {

namespace {

constexpr std::size_t kSystemIdOffset = 0;
constexpr std::size_t kHardwareOffset = 8;
constexpr std::size_t kFirmwareOffset = 10;
constexpr std::size_t kSoftwareOffset = 12;
constexpr std::size_t kDatetimeOffset = 14;
constexpr std::size_t kDatetimeBytes = 16;
constexpr std::size_t kCipherOffset = 30;
constexpr std::size_t kRandFirst = 6;  // SystemID bytes 6 and 7 become rand
constexpr std::size_t kKeyLastIndex = 7;

// Copies region[offset …] into out; what lies beyond the region stays zero.
template <std::size_t N>
void CopyField(std::span<const std::uint8_t> region, std::size_t offset,
               std::array<std::uint8_t, N>& out) {
  out.fill(0);
  if (offset >= region.size()) return;
  const auto available = region.subspan(offset, std::min(N, region.size() - offset));
  std::copy(available.begin(), available.end(), out.begin());
}

// region holds at least the n payload bytes; fields are read at fixed offsets in it.
TAuthDecision CheckAuthFields(std::span<const std::uint8_t> region, std::size_t n,
                              std::span<const char, 16> expected_text) {
  TAuthDecision decision;
  TDevAuth& auth = decision.auth;
  CopyField(region, kSystemIdOffset, auth.SystemID);
  CopyField(region, kHardwareOffset, auth.Hardware);
  CopyField(region, kFirmwareOffset, auth.Firmware);
  CopyField(region, kSoftwareOffset, auth.Software);
  // rand is taken from every answer, admitted or not.
  decision.rand = {auth.SystemID[kRandFirst], auth.SystemID[kRandFirst + 1]};
  if (n < kAuthMinPayload || region.size() < kAuthMinPayload) return decision;

  const auto datetime = region.subspan(kDatetimeOffset, kDatetimeBytes);
  auth.Datetime.assign(datetime.begin(), datetime.end());
  CopyField(region, kCipherOffset, auth.Cipher);

  decision.keyText = BytesToHex(auth.SystemID, kKeyLastIndex);
  const auto* key = reinterpret_cast<const std::uint8_t*>(decision.keyText.data());
  decision.plain = XXTEA::DecryptBytes(auth.Cipher, std::span(key, decision.keyText.size()));
  decision.admit = decision.plain.size() == expected_text.size() &&
                   std::equal(expected_text.begin(), expected_text.end(), decision.plain.begin(),
                              [](char expected, std::uint8_t plain) {
                                return static_cast<std::uint8_t>(expected) == plain;
                              });
  return decision;
}

}  // namespace

TAuthDecision CheckAuthMessage(std::span<const std::uint8_t> payload,
                               std::span<const char, 16> expected_text) {
  return CheckAuthFields(payload, payload.size(), expected_text);
}

TAuthDecision CheckAuthMessage(const THIDbuffer& data, std::span<const char, 16> expected_text) {
  const auto region = std::span<const std::uint8_t>(data).subspan(kMsgPayloadOffset);
  return CheckAuthFields(region, data[kMsgLengthOffset], expected_text);
}

std::string BytesToHex(std::span<const std::uint8_t> bytes, std::size_t last_index) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const std::size_t count = last_index < bytes.size() ? last_index + 1 : bytes.size();
  std::string text;
  text.reserve(2 * count);
  for (std::uint8_t b : bytes.first(count)) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

}  // namespace zek
