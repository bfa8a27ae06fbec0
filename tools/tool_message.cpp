#include "tools/tool_message.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "protocol/auth.h"
#include "protocol/messages.h"
#include "tools/zek_tool.h"
#include "zek/auth_text.h"

namespace zek {
namespace {

constexpr std::size_t kSystemIdLastIndex = 7;
constexpr std::size_t kRandLastIndex = 1;
constexpr std::size_t kPlainLastIndex = 15;
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::uint8_t kC1Lead = 0xC2;  // U+0080 … U+009F are C2 80 … C2 9F
constexpr std::uint8_t kC1First = 0x80;
constexpr std::uint8_t kC1Last = 0x9F;
constexpr char kControlInName = ' ';

int Bit(bool value) {
  return value ? 1 : 0;
}

std::string CodeHex(std::uint8_t code) {
  const std::uint8_t bytes[] = {code};
  return BytesToHex(bytes, 0);
}

// Parses hex of at most max_bytes bytes; reports on err otherwise.
std::optional<Bytes> ParseInputHex(std::string_view hex, std::size_t max_bytes, std::ostream& err) {
  std::optional<Bytes> bytes = ParseHex(hex);
  if (!bytes) {
    err << "zek-tool: not an even count of hex digits: " << hex << '\n';
    return std::nullopt;
  }
  if (bytes->size() > max_bytes) {
    err << "zek-tool: " << bytes->size() << " bytes, at most " << max_bytes << " expected\n";
    return std::nullopt;
  }
  return bytes;
}

int PrintAuth(const TAuthDecision& decision, std::ostream& out) {
  out << "system=" << BytesToHex(decision.auth.SystemID, kSystemIdLastIndex) << '\n';
  out << "rand=" << BytesToHex(decision.rand, kRandLastIndex) << '\n';
  out << "key=" << decision.keyText << '\n';
  // Only a refusal is worth diagnosing; an admitted device's block stays unprinted.
  // plain is empty when the payload was too short to hold a cipher.
  if (!decision.admit && !decision.plain.empty()) {
    out << "plain=" << BytesToHex(decision.plain, kPlainLastIndex) << '\n';
  }
  out << (decision.admit ? "admit" : "refuse") << '\n';
  return decision.admit ? kToolOk : kToolRefused;
}

void PrintStatus(const THIDbuffer& data, std::ostream& out) {
  const TStatusMessage status = DecodeStatus(data);
  out << "status running=" << Bit(status.isRunScript) << " loops=" << status.repeatCount
      << " slots=" << status.subs << '\n';
  for (std::int32_t k = 0; k < status.subs; ++k) {
    out << "slot " << k << " connected=" << Bit(status.connected[k])
        << " secured=" << Bit(status.secured[k]) << " rssi=" << status.rssi[k] << '\n';
  }
}

void PrintConfig(const THIDbuffer& data, std::ostream& out) {
  const TConfigMessage config = DecodeConfig(data);
  out << "config auto=" << Bit(config.autoScript) << " stepMouse=" << config.stepMouse
      << " stepTouch=" << config.stepTouch << " vid=" << config.vid << " pid=" << config.pid
      << " name=" << PrintableName(config.bleName) << '\n';
}

}  // namespace

std::string PrintableName(std::string_view name) {
  std::string printable;
  printable.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(name[i]);
    const bool c1 = byte == kC1Lead && i + 1 < name.size() &&
                    static_cast<std::uint8_t>(name[i + 1]) >= kC1First &&
                    static_cast<std::uint8_t>(name[i + 1]) <= kC1Last;
    if (byte < kFirstPrintable || byte == kDelete || c1) {
      printable += kControlInName;
      if (c1) ++i;
    } else {
      printable += name[i];
    }
  }
  return printable;
}

int RunMessage(std::string_view hex, std::ostream& out, std::ostream& err) {
  const std::optional<Bytes> bytes = ParseInputHex(hex, kReportDataSize, err);
  if (!bytes) return kToolBadInput;
  THIDbuffer data{};
  std::copy(bytes->begin(), bytes->end(), data.begin());

  switch (CheckDeviceMessage(data)) {
    case MessageCheck::BadLength:
      out << "dropped: bad length\n";
      return kToolRefused;
    case MessageCheck::BadCheckByte:
      out << "dropped: bad check byte\n";
      return kToolRefused;
    case MessageCheck::Valid:
      break;
  }
  const std::uint8_t code = data[kMsgCodeOffset];
  switch (code) {
    case kMsgStatus:
      PrintStatus(data, out);
      return kToolOk;
    case kMsgConfig:
      PrintConfig(data, out);
      return kToolOk;
    case kMsgScriptWritten:
      out << "script-written " << ScriptWrittenText(data) << '\n';
      return kToolOk;
    case kMsgAuth:
      // As the panel reads it: every field at its fixed place in the report, so
      // SystemID and rand hold report bytes even where n does not reach.
      return PrintAuth(CheckAuthMessage(data, AuthExpectedText), out);
    default:
      out << "ignored: code " << CodeHex(code) << '\n';
      return kToolRefused;
  }
}

int RunAuth(std::string_view hex, std::ostream& out, std::ostream& err) {
  const std::optional<Bytes> payload = ParseInputHex(hex, kMaxMessagePayload, err);
  if (!payload) return kToolBadInput;
  return PrintAuth(CheckAuthMessage(*payload, AuthExpectedText), out);
}

}  // namespace zek
