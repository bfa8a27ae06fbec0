// Builders of every command frame except the script frames (script/script_frames.h).
// Each takes the values it carries; the device senders in core/ read them from the
// device's entry at the moment they send.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "protocol/frame.h"

namespace zek {

inline constexpr std::size_t kMaxBleNameBytes = 16;

// CmdHidData command byte: kHidDataSlotBase | (1 << slot), or every slot at once.
inline constexpr std::uint8_t kHidDataSlotBase = 0x10;
inline constexpr std::uint8_t kHidDataAllSlots = 0x1F;
inline constexpr std::int32_t kHidDataSlotCount = 3;

TFrame BuildQueryAuthFrame();
TFrame BuildQueryStatusFrame();
TFrame BuildQueryConfigFrame();
TFrame BuildRunScriptFrame(bool run);
TFrame BuildAutoScriptFrame(bool auto_run);
// Low byte of each step only.
TFrame BuildSetStepFrame(std::int32_t step_mouse, std::int32_t step_touch);
TFrame BuildSetPasskeyFrame(std::int32_t passkey);
// The name as UTF-8; nullopt (no frame) when longer than 16 bytes.
std::optional<TFrame> BuildSetBleNameFrame(std::string_view utf8_name);
// Low 16 bits of each value.
TFrame BuildSetBleVidPidFrame(std::int32_t vid, std::int32_t pid);
TFrame BuildResetFrame(const std::array<std::uint8_t, 2>& rand);

// CmdHidData: the command byte addresses slot cur_sub (0 … 2), or every slot for -1.
std::uint8_t HidDataCommandByte(std::int32_t cur_sub);
// One emulated input report, report ID first; nullopt for an empty report.
std::optional<TFrame> BuildHidDataFrame(std::int32_t cur_sub, std::span<const std::uint8_t> report);

}  // namespace zek
