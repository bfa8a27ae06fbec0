#include "protocol/xxtea.h"

#include <algorithm>
#include <array>

namespace zek::XXTEA {

namespace {

constexpr std::size_t kBytesPerWord = 4;
constexpr std::size_t kKeyWords = 4;
constexpr std::uint32_t kBaseRounds = 6;
constexpr std::uint32_t kRoundsNumerator = 52;

constexpr std::uint32_t Mx(std::uint32_t sum, std::uint32_t y, std::uint32_t z, std::size_t p,
                           std::uint32_t e, const std::array<std::uint32_t, kKeyWords>& k) {
  return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

}  // namespace

TUint32Array BytesToWords(std::span<const std::uint8_t> bytes, bool include_length) {
  const std::size_t words = (bytes.size() + kBytesPerWord - 1) / kBytesPerWord;
  TUint32Array result(include_length ? words + 1 : words, 0);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    result[i / kBytesPerWord] |= std::uint32_t{bytes[i]} << (8 * (i % kBytesPerWord));
  }
  if (include_length) result.back() = static_cast<std::uint32_t>(bytes.size());
  return result;
}

Bytes WordsToBytes(std::span<const std::uint32_t> words, bool include_length) {
  std::size_t length = kBytesPerWord * words.size();
  if (include_length) {
    if (words.empty()) return {};
    const std::uint32_t stated = words.back();
    length -= kBytesPerWord;
    // The stated count must fall inside the last data word: L - 3 … L.
    if (stated > length || stated + (kBytesPerWord - 1) < length) return {};
    length = stated;
  }
  Bytes result(length);
  for (std::size_t i = 0; i < length; ++i) {
    result[i] = static_cast<std::uint8_t>(words[i / kBytesPerWord] >> (8 * (i % kBytesPerWord)));
  }
  return result;
}

TUint32Array DecryptWords(TUint32Array v, std::span<const std::uint32_t> key, std::size_t n) {
  n = std::min(n, v.size());
  if (n == 0) return v;
  // A short key reads as zero words rather than past its end.
  std::array<std::uint32_t, kKeyWords> k{};
  std::copy_n(key.begin(), std::min(key.size(), kKeyWords), k.begin());

  const auto rounds = kBaseRounds + kRoundsNumerator / static_cast<std::uint32_t>(n);
  std::uint32_t sum = rounds * kDelta;
  std::uint32_t y = v[0];
  for (std::uint32_t round = 0; round < rounds; ++round) {
    const std::uint32_t e = (sum >> 2) & 3;
    for (std::size_t p = n - 1; p > 0; --p) {
      const std::uint32_t z = v[p - 1];
      v[p] -= Mx(sum, y, z, p, e, k);
      y = v[p];
    }
    const std::uint32_t z = v[n - 1];
    v[0] -= Mx(sum, y, z, 0, e, k);
    y = v[0];
    sum -= kDelta;
  }
  return v;
}

Bytes DecryptBytes(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key) {
  if (data.empty()) return {};
  const TUint32Array v = BytesToWords(data, false);
  const TUint32Array k = BytesToWords(key, false);
  const std::size_t n = data.size() / kBytesPerWord;
  return WordsToBytes(DecryptWords(v, k, n), false);
}

}  // namespace zek::XXTEA
