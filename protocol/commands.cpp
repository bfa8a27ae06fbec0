#include "protocol/commands.h"

#include "common/bytes.h"

namespace zek {

namespace {

constexpr std::uint8_t kSwitchOn = 1;
constexpr std::uint8_t kSwitchOff = 0;

TFrame BuildSwitchFrame(std::uint8_t code, bool on) {
  const std::uint8_t payload[] = {on ? kSwitchOn : kSwitchOff};
  return BuildFrame(code, payload);
}

}  // namespace

TFrame BuildQueryAuthFrame() {
  return BuildFrame(kCmdQueryAuth, {});
}
TFrame BuildQueryStatusFrame() {
  return BuildFrame(kCmdQueryStatus, {});
}
TFrame BuildQueryConfigFrame() {
  return BuildFrame(kCmdQueryConfig, {});
}

// CmdRunScript payload: [0] 1 = run the stored script, 0 = stop it.
TFrame BuildRunScriptFrame(bool run) {
  return BuildSwitchFrame(kCmdRunScript, run);
}

// CmdAutoScript payload: [0] 1 = run the script at power-up, 0 = do not.
TFrame BuildAutoScriptFrame(bool auto_run) {
  return BuildSwitchFrame(kCmdAutoScript, auto_run);
}

// CmdSetStep payload:
//   0  mouse maximum step (low byte)
//   1  touch maximum step (low byte)
TFrame BuildSetStepFrame(std::int32_t step_mouse, std::int32_t step_touch) {
  const std::uint8_t payload[] = {static_cast<std::uint8_t>(step_mouse),
                                  static_cast<std::uint8_t>(step_touch)};
  return BuildFrame(kCmdSetStep, payload);
}

// CmdSetPasskey payload: 0 … 3 passkey, 32-bit little-endian (0 = default pairing).
TFrame BuildSetPasskeyFrame(std::int32_t passkey) {
  std::uint8_t payload[4];
  PutLe32(payload, static_cast<std::uint32_t>(passkey));
  return BuildFrame(kCmdSetPasskey, payload);
}

// CmdSetBleName payload: the UTF-8 bytes of the name, no terminator; n = their count.
std::optional<TFrame> BuildSetBleNameFrame(std::string_view utf8_name) {
  if (utf8_name.size() > kMaxBleNameBytes) return std::nullopt;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8_name.data());
  return BuildFrame(kCmdSetBleName, std::span(bytes, utf8_name.size()));
}

// CmdSetBleVidPid payload:
//   0  vid bits 0-7     1  vid bits 8-15
//   2  pid bits 0-7     3  pid bits 8-15
TFrame BuildSetBleVidPidFrame(std::int32_t vid, std::int32_t pid) {
  std::uint8_t payload[4];
  PutLe16(payload, static_cast<std::uint32_t>(vid));
  PutLe16(payload + 2, static_cast<std::uint32_t>(pid));
  return BuildFrame(kCmdSetBleVidPid, payload);
}

// CmdReset payload: 0, 1 the rand bytes of the device's last MsgAuth (zero before one).
TFrame BuildResetFrame(const std::array<std::uint8_t, 2>& rand) {
  return BuildFrame(kCmdReset, rand);
}

// Slot values other than 0 … 2 only arise for a device node (-1); anything else out
// of range is sent to every slot too rather than shifted into a code the device
// does not know.
std::uint8_t HidDataCommandByte(std::int32_t cur_sub) {
  if (cur_sub < 0 || cur_sub >= kHidDataSlotCount) return kHidDataAllSlots;
  return static_cast<std::uint8_t>(kHidDataSlotBase | (1u << cur_sub));
}

// CmdHidData payload: one emulated input report, report ID first (n = 3, 5, 7 or 9).
std::optional<TFrame> BuildHidDataFrame(std::int32_t cur_sub,
                                        std::span<const std::uint8_t> report) {
  if (report.empty()) return std::nullopt;
  return BuildFrame(HidDataCommandByte(cur_sub), report);
}

}  // namespace zek
