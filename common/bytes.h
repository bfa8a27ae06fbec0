// Small byte helpers shared by the wire code and the tools.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zek {

using Bytes = std::vector<std::uint8_t>;

// XOR of every byte: the check byte of frames and device messages.
std::uint8_t XorOf(std::span<const std::uint8_t> bytes);

// Lower-case hex without separators ("00ff10").
std::string ToHexLower(std::span<const std::uint8_t> bytes);

// Hex digits of either case, an even count, nothing else; nullopt otherwise.
std::optional<Bytes> ParseHex(std::string_view text);

inline void PutLe16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void PutLe32(std::uint8_t* at, std::uint32_t value) {
  PutLe16(at, value);
  PutLe16(at + 2, value >> 16);
}
inline std::uint16_t GetLe16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

}  // namespace zek
