#include "protocol/frame.h"

#include <algorithm>

#include "common/bytes.h"

namespace zek {

TFrame BuildFrame(std::uint8_t code, std::span<const std::uint8_t> payload) {
  const std::size_t n = std::min(payload.size(), kMaxFramePayload);
  TFrame frame{};  // every byte past the check byte stays zero
  frame[kFrameReportIdOffset] = kFrameReportId;
  frame[kFrameCodeOffset] = code;
  frame[kFrameLengthOffset] = static_cast<std::uint8_t>(n);
  std::copy_n(payload.begin(), n, frame.begin() + kFramePayloadOffset);
  frame[kFramePayloadOffset + n] =
      XorOf(std::span<const std::uint8_t>(frame).subspan(kFrameCodeOffset, n + 2));
  return frame;
}

}  // namespace zek
