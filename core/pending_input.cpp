/*
 * Holds input-report frames waiting for a device's writer, keeping at most two per pair of command
 * code and report ID. Add appends while its pair has fewer than two waiting; otherwise it removes
 * the pair's newest and appends the new frame at the back, with the removed frame's mouse motion
 * folded in when both are relative mouse reports. TakeFront hands frames out in arrival order.
 */
#include "core/pending_input.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "emulhid/hid_types.h"
#include "protocol/commands.h"

namespace zek {
namespace {

// CmdHidData payload: report ID, then the report. A relative mouse report:
//   +0 ID kReportIdMouse, +1 buttons, +2 X, +3 Y, +4 wheel (signed bytes)
constexpr std::size_t kReportIdAt = kFramePayloadOffset;
constexpr std::size_t kMouseXAt = kFramePayloadOffset + 2;
constexpr std::size_t kMouseYAt = kFramePayloadOffset + 3;
constexpr std::size_t kMouseWheelAt = kFramePayloadOffset + 4;
constexpr std::size_t kMousePayloadLength = 5;

// The command code and report ID together identify one slot and report kind.
bool SamePair(const TFrame& a, const TFrame& b) {
  return a[kFrameCodeOffset] == b[kFrameCodeOffset] && a[kReportIdAt] == b[kReportIdAt];
}

bool IsRelativeMouse(const TFrame& frame) {
  // At least five payload bytes, so the X, Y and wheel offsets lie inside the payload.
  return frame[kReportIdAt] == kReportIdMouse && frame[kFrameLengthOffset] >= kMousePayloadLength;
}

std::int32_t Signed(std::uint8_t byte) {
  // Reads the byte as two's complement, so 0xFF gives -1.
  return static_cast<std::int8_t>(byte);
}

// replacing with the movement and wheel of replaced added, each clamped to its range.
TFrame WithMotionOf(const TFrame& replaced, const TFrame& replacing) {
  // The result keeps the length, ID and buttons of replacing; only X, Y and wheel change.
  const std::size_t length = replacing[kFrameLengthOffset];
  std::array<std::uint8_t, kMaxFramePayload> payload{};
  std::copy_n(replacing.begin() + kFramePayloadOffset, length, payload.begin());
  for (const auto& [at, limit] :
       {std::pair{kMouseXAt, MouseMaxXY}, std::pair{kMouseYAt, MouseMaxXY},
        std::pair{kMouseWheelAt, MouseMaxWheel}}) {
    // For example, X bytes 0x7F (127) and 0x10 (16) sum to 143, which is then clamped to plus or
    // minus MouseMaxXY.
    const std::int32_t sum =
        std::clamp(Signed(replaced[at]) + Signed(replacing[at]), -limit, limit);
    // The mask stores a negative sum as two's complement, so -3 becomes 0xFD.
    payload[at - kFramePayloadOffset] = static_cast<std::uint8_t>(sum & 0xFF);
  }
  return BuildFrame(replacing[kFrameCodeOffset], std::span(payload.data(), length));
}

}  // namespace

bool IsInputReportFrame(const TFrame& frame) {
  const std::uint8_t code = frame[kFrameCodeOffset];
  return code > kHidDataSlotBase && code <= kHidDataAllSlots && frame[kFrameLengthOffset] > 0;
}

void PendingInput::Add(const TFrame& frame) {
  const auto same = [&](const TFrame& waiting) { return SamePair(waiting, frame); };
  if (static_cast<std::size_t>(std::count_if(frames_.begin(), frames_.end(), same)) <
      kPendingPerInputKind) {
    frames_.push_back(frame);
    return;
  }
  // The newest of the pair gives way; the oldest still goes out first.
  const auto newest = std::find_if(frames_.rbegin(), frames_.rend(), same);
  const TFrame replaced = *newest;
  // Turns the reverse iterator into the forward iterator of the same element.
  frames_.erase(std::next(newest).base());
  frames_.push_back(
      IsRelativeMouse(frame) && IsRelativeMouse(replaced) ? WithMotionOf(replaced, frame) : frame);
}

TFrame PendingInput::TakeFront() {
  // The caller must first check Empty, because front() on an empty vector is undefined.
  const TFrame front = frames_.front();
  frames_.erase(frames_.begin());
  return front;
}

}  // namespace zek
