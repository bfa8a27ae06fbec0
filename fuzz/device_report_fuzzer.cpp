// One device input report (its 60 data bytes, shorter input zero-padded) through
// the reader's message check, every decoder and the auth decision. The decoders
// read fixed places of the report, so each must hold for any bytes, checked or not.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "protocol/auth.h"
#include "protocol/messages.h"
#include "zek/auth_text.h"

namespace zek::fuzz {
namespace {

constexpr std::int32_t kWeakestRssi = -255;
constexpr std::size_t kSystemIdBytes = 8;
constexpr std::size_t kRandFirst = 6;  // SystemID bytes 6 and 7 become rand
constexpr std::size_t kKeyTextLength = 16;
constexpr std::size_t kBlockBytes = 16;
constexpr unsigned char kSpace = 0x20;
constexpr unsigned char kDelete = 0x7F;

bool IsBlankOrControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= kSpace || byte == kDelete;
}

void CheckFrame(const THIDbuffer& data, MessageCheck check) {
  const std::size_t n = data[kMsgLengthOffset];
  Require((check == MessageCheck::BadLength) == (n > kMaxMessagePayload),
          "check: bad length exactly when n > 57");
  Require(MessagePayload(data).size() == std::min(n, kMaxMessagePayload),
          "payload: n bytes, never past the report");
}

void CheckStatus(const THIDbuffer& data) {
  const TStatusMessage status = DecodeStatus(data);
  Require(status.subs >= 0 && status.subs <= kSlotCount, "status: 0 ... 3 slots");
  for (int k = 0; k < kSlotCount; ++k) {
    Require(status.rssi[k] >= kWeakestRssi && status.rssi[k] <= 0, "status: rssi in -255 ... 0");
    if (k >= status.subs) {
      Require(!status.connected[k] && !status.secured[k] && status.rssi[k] == 0,
              "status: slots beyond subs stay idle");
    }
  }
}

void CheckConfig(const THIDbuffer& data) {
  const TConfigMessage config = DecodeConfig(data);
  Require(IsWellFormedUtf8(config.bleName), "config: name is well-formed UTF-8");
  Require(config.bleName.empty() || (!IsBlankOrControl(config.bleName.front()) &&
                                     !IsBlankOrControl(config.bleName.back())),
          "config: name trimmed of blanks and controls");
}

void CheckScriptWritten(const THIDbuffer& data) {
  const std::string text = ScriptWrittenText(data);
  Require(!text.empty() && IsWellFormedUtf8(text), "script written: a well-formed box text");
}

void CheckAuth(const THIDbuffer& data, MessageCheck check) {
  const TAuthDecision decision = CheckAuthMessage(data, AuthExpectedText);
  const auto system_id = data.begin() + kMsgPayloadOffset;
  Require(std::equal(decision.auth.SystemID.begin(), decision.auth.SystemID.end(), system_id),
          "auth: SystemID from payload bytes 0 ... 7 whatever n says");
  Require(
      decision.rand[0] == system_id[kRandFirst] && decision.rand[1] == system_id[kRandFirst + 1],
      "auth: rand is SystemID bytes 6 and 7");
  const bool long_enough = data[kMsgLengthOffset] >= kAuthMinPayload;
  Require(decision.keyText.size() == (long_enough ? kKeyTextLength : 0),
          "auth: a key exactly when n >= 46");
  Require(decision.plain.size() == (long_enough ? kBlockBytes : 0),
          "auth: a decrypted block exactly when n >= 46");
  Require(!decision.admit ||
              std::equal(AuthExpectedText.begin(), AuthExpectedText.end(), decision.plain.begin(),
                         [](char expected, std::uint8_t plain) {
                           return static_cast<std::uint8_t>(expected) == plain;
                         }),
          "auth: admitted only on the expected text");
  // zek-tool's payload form agrees with the panel's report form wherever n reaches.
  if (check != MessageCheck::Valid) return;
  const auto payload = MessagePayload(data);
  const TAuthDecision from_payload = CheckAuthMessage(payload, AuthExpectedText);
  Require(from_payload.admit == decision.admit && from_payload.plain == decision.plain &&
              from_payload.keyText == decision.keyText,
          "auth: payload form decides as the report form");
  if (payload.size() >= kSystemIdBytes) {
    Require(
        from_payload.auth.SystemID == decision.auth.SystemID && from_payload.rand == decision.rand,
        "auth: payload form reads the same SystemID once n covers it");
  }
}

}  // namespace
}  // namespace zek::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace zek;
  THIDbuffer data{};
  std::copy_n(bytes, std::min(size, data.size()), data.begin());
  const MessageCheck check = CheckDeviceMessage(data);
  fuzz::CheckFrame(data, check);
  fuzz::CheckStatus(data);
  fuzz::CheckConfig(data);
  fuzz::CheckScriptWritten(data);
  fuzz::CheckAuth(data, check);
  return 0;
}
