#include "sim/uhid/json_log.h"

#include <algorithm>
#include <cstdio>

#include "common/bytes.h"
#include "protocol/commands.h"
#include "protocol/frame.h"
#include "protocol/messages.h"

namespace zek::sim::uhid {

namespace {

constexpr std::uint8_t kHidDataSlotMask = 0x0F;

std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

template <typename Range>
std::string JsonArray(const Range& values) {
  std::string text = "[";
  for (const auto value : values) {
    if (text.size() > 1) text += ',';
    text += std::to_string(value);
  }
  text += ']';
  return text;
}

void AddField(std::string& line, std::string_view key, std::string_view json_value) {
  line += ',';
  line += JsonQuoted(key);
  line += ':';
  line += json_value;
}

void AddNumber(std::string& line, std::string_view key, std::int64_t value) {
  AddField(line, key, std::to_string(value));
}

std::string Opening(std::int64_t ms, std::string_view device, std::string_view event) {
  std::string line = "{\"ms\":" + std::to_string(ms);
  AddField(line, "device", JsonQuoted(device));
  AddField(line, "event", JsonQuoted(event));
  return line;
}

}  // namespace

std::optional<THIDreport> FrameOfOutputReport(std::span<const std::uint8_t> report) {
  THIDreport frame{};
  if (report.size() == kReportDataSize) {
    std::copy(report.begin(), report.end(), frame.begin() + 1);
    return frame;
  }
  if (report.size() == kReportSize && report[kFrameReportIdOffset] == kFrameReportId) {
    std::copy(report.begin(), report.end(), frame.begin());
    return frame;
  }
  return std::nullopt;
}

std::string JsonQuoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

std::string EventLine(std::int64_t ms, std::string_view device, std::string_view event) {
  return Opening(ms, device, event) + "}";
}

std::string FrameLine(std::int64_t ms, std::string_view device,
                      std::span<const std::uint8_t> report) {
  const std::optional<THIDreport> frame = FrameOfOutputReport(report);
  if (!frame) {
    std::string line = Opening(ms, device, "rejected");
    AddNumber(line, "size", static_cast<std::int64_t>(report.size()));
    AddField(line, "bytes", JsonQuoted(Hex(report)));
    return line + "}";
  }
  const std::uint8_t code = (*frame)[kFrameCodeOffset];
  const std::size_t n = std::min<std::size_t>((*frame)[kFrameLengthOffset], kMaxFramePayload);
  const auto bytes = std::span<const std::uint8_t>(*frame);
  const bool check_ok =
      (*frame)[kFrameLengthOffset] <= kMaxFramePayload &&
      XorOf(bytes.subspan(kFrameCodeOffset, n + 2)) == (*frame)[kFramePayloadOffset + n];
  std::string line = Opening(ms, device, "frame");
  AddNumber(line, "size", static_cast<std::int64_t>(report.size()));
  AddNumber(line, "code", code);
  AddField(line, "command", JsonQuoted(CommandName(code)));
  AddNumber(line, "n", (*frame)[kFrameLengthOffset]);
  AddField(line, "payload", JsonQuoted(Hex(bytes.subspan(kFramePayloadOffset, n))));
  AddField(line, "check", check_ok ? "\"ok\"" : "\"bad\"");
  if (code >= kHidDataSlotBase && code <= kHidDataAllSlots) {
    AddNumber(line, "slots", code & kHidDataSlotMask);
  }
  return line + "}";
}

std::string MessageLine(std::int64_t ms, std::string_view device, const THIDbuffer& message) {
  const std::uint8_t code = message[kMsgCodeOffset];
  const std::size_t n = std::min<std::size_t>(message[kMsgLengthOffset], kMaxMessagePayload);
  std::string line = Opening(ms, device, "message");
  AddNumber(line, "code", code);
  AddField(line, "message", JsonQuoted(MessageName(code)));
  AddNumber(line, "n", message[kMsgLengthOffset]);
  AddField(line, "payload",
           JsonQuoted(Hex(std::span<const std::uint8_t>(message).subspan(kMsgPayloadOffset, n))));
  return line + "}";
}

std::string HostLine(std::int64_t ms, std::string_view device, int slot,
                     const VirtualHostState& host) {
  std::string line = Opening(ms, device, "host");
  AddNumber(line, "slot", slot);
  AddField(line, "keys", JsonArray(host.keys));
  AddNumber(line, "modifiers", host.modifiers);
  AddField(line, "pressed", JsonArray(host.pressed));
  AddNumber(line, "buttons", host.buttons);
  AddNumber(line, "x", host.x);
  AddNumber(line, "y", host.y);
  AddNumber(line, "wheel", host.wheel);
  AddNumber(line, "consumer", host.consumer);
  AddNumber(line, "keyboard_reports", host.keyboardReports);
  AddNumber(line, "mouse_reports", host.mouseReports);
  AddNumber(line, "consumer_reports", host.consumerReports);
  AddNumber(line, "touch_reports", host.touchReports);
  AddNumber(line, "malformed_reports", host.malformedReports);
  return line + "}";
}

std::string_view CommandName(std::uint8_t code) {
  if (code >= kHidDataSlotBase && code <= kHidDataAllSlots) return "CmdHidData";
  switch (code) {
    case kCmdReset:
      return "CmdReset";
    case kCmdQueryStatus:
      return "CmdQueryStatus";
    case kCmdQueryAuth:
      return "CmdQueryAuth";
    case kCmdQueryConfig:
      return "CmdQueryConfig";
    case kCmdRunScript:
      return "CmdRunScript";
    case kCmdWriteScript:
      return "CmdWriteScript";
    case kCmdAutoScript:
      return "CmdAutoScript";
    case kCmdSetStep:
      return "CmdSetStep";
    case kCmdSetPasskey:
      return "CmdSetPasskey";
    case kCmdSetBleName:
      return "CmdSetBleName";
    case kCmdSetBleVidPid:
      return "CmdSetBleVidPid";
    default:
      return "unknown";
  }
}

std::string_view MessageName(std::uint8_t code) {
  switch (code) {
    case kMsgStatus:
      return "MsgStatus";
    case kMsgAuth:
      return "MsgAuth";
    case kMsgConfig:
      return "MsgConfig";
    case kMsgScriptWritten:
      return "MsgScriptWritten";
    default:
      return "unknown";
  }
}

}  // namespace zek::sim::uhid
