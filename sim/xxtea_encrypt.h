// XXTEA encryption (Wheeler and Needham, corrected Block TEA), the inverse of
// zek::XXTEA::DecryptWords/DecryptBytes. Only the simulated device encrypts: it
// makes the cipher block of a genuine authentication answer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/bytes.h"

namespace zek::sim {

// Encrypts the first n words of v (n >= 2) under a four-word key and returns them.
std::vector<std::uint32_t> XxteaEncryptWords(std::vector<std::uint32_t> v,
                                             std::span<const std::uint32_t, 4> key, std::size_t n);

// data: a multiple of 4 bytes, at least 8; key: 16 bytes. Words are little-endian
// (byte i sits in word i / 4 at bits 8 * (i % 4)), as the panel reads them.
Bytes XxteaEncryptBytes(std::span<const std::uint8_t> data, std::span<const std::uint8_t, 16> key);

}  // namespace zek::sim
