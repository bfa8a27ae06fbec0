// The published XXTEA block cipher (Wheeler and Needham, corrected Block TEA),
// decryption only, with its byte/word conversions. Words are little-endian: byte i
// sits in word i / 4 at bits 8 * (i % 4).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/bytes.h"

namespace zek::XXTEA {

using TUint32Array = std::vector<std::uint32_t>;

inline constexpr std::uint32_t kDelta = 0x9E3779B9;

// With include_length, one more word holding the byte count.
TUint32Array BytesToWords(std::span<const std::uint8_t> bytes, bool include_length);
// With include_length, the last word gives the byte count; empty when it is out of range.
Bytes WordsToBytes(std::span<const std::uint32_t> words, bool include_length);
// Decrypts the first n words of v in place and returns them; key has four words.
TUint32Array DecryptWords(TUint32Array v, std::span<const std::uint32_t> key, std::size_t n);
// data: a multiple of 4 bytes, at least 8; key: 16 bytes. Empty data gives empty output.
Bytes DecryptBytes(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key);

}  // namespace zek::XXTEA
