#include "sim/xxtea_encrypt.h"

#include <array>

namespace zek::sim {

namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9;
constexpr std::uint32_t kBaseRounds = 6;
constexpr std::uint32_t kRoundsNumerator = 52;
constexpr std::size_t kBytesPerWord = 4;

std::uint32_t Mx(std::uint32_t sum, std::uint32_t y, std::uint32_t z, std::size_t p,
                 std::uint32_t e, std::span<const std::uint32_t, 4> k) {
  return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

// Kept apart from the panel's conversions so that a fault there cannot cancel out.
std::vector<std::uint32_t> ToWords(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint32_t> words((bytes.size() + kBytesPerWord - 1) / kBytesPerWord, 0);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    words[i / kBytesPerWord] |= std::uint32_t{bytes[i]} << (8 * (i % kBytesPerWord));
  }
  return words;
}

}  // namespace

std::vector<std::uint32_t> XxteaEncryptWords(std::vector<std::uint32_t> v,
                                             std::span<const std::uint32_t, 4> key, std::size_t n) {
  if (n < 2 || n > v.size()) return v;
  std::uint32_t rounds = kBaseRounds + kRoundsNumerator / static_cast<std::uint32_t>(n);
  std::uint32_t sum = 0;
  std::uint32_t z = v[n - 1];
  while (rounds-- > 0) {
    sum += kDelta;
    const std::uint32_t e = (sum >> 2) & 3;
    std::size_t p = 0;
    for (; p < n - 1; ++p) {
      const std::uint32_t y = v[p + 1];
      v[p] += Mx(sum, y, z, p, e, key);
      z = v[p];
    }
    const std::uint32_t y = v[0];
    v[n - 1] += Mx(sum, y, z, p, e, key);
    z = v[n - 1];
  }
  return v;
}

Bytes XxteaEncryptBytes(std::span<const std::uint8_t> data, std::span<const std::uint8_t, 16> key) {
  const std::vector<std::uint32_t> key_words = ToWords(key);
  const std::span<const std::uint32_t, 4> k(key_words.data(), 4);
  const std::size_t n = data.size() / kBytesPerWord;
  const std::vector<std::uint32_t> words = XxteaEncryptWords(ToWords(data), k, n);
  Bytes out(n * kBytesPerWord);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<std::uint8_t>(words[i / kBytesPerWord] >> (8 * (i % kBytesPerWord)));
  }
  return out;
}

}  // namespace zek::sim
