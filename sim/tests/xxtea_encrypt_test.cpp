#include "sim/xxtea_encrypt.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "protocol/xxtea.h"

namespace zek::sim {
namespace {

struct WordVector {
  std::array<std::uint32_t, 4> key;
  std::vector<std::uint32_t> plain;
  std::vector<std::uint32_t> cipher;
};

// Published XXTEA reference vectors (128-bit key, 64-bit block).
const WordVector kReferenceVectors[] = {
    {{0, 0, 0, 0}, {0x00000000, 0x00000000}, {0x053704AB, 0x575D8C80}},
    {{0, 0, 0, 0}, {0x01020304, 0x05060708}, {0xE6911910, 0x0C35DCDA}},
};

TEST(XxteaEncrypt, MatchesTheReferenceVectors) {
  for (const WordVector& vector : kReferenceVectors) {
    EXPECT_EQ(XxteaEncryptWords(vector.plain, vector.key, vector.plain.size()), vector.cipher);
  }
}

TEST(XxteaEncrypt, BytesAreLittleEndianWords) {
  // The second reference block as bytes: each word's low byte first.
  const std::array<std::uint8_t, 8> plain{0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05};
  const std::array<std::uint8_t, 16> key{};
  EXPECT_EQ(XxteaEncryptBytes(plain, key), (Bytes{0x10, 0x19, 0x91, 0xE6, 0xDA, 0xDC, 0x35, 0x0C}));
}

TEST(XxteaEncrypt, PanelDecryptionUndoesIt) {
  std::array<std::uint8_t, 16> key{};
  std::iota(key.begin(), key.end(), std::uint8_t{0x41});
  for (const std::size_t length : {8u, 12u, 16u, 32u, 56u}) {
    Bytes plain(length);
    std::iota(plain.begin(), plain.end(), static_cast<std::uint8_t>(length));
    const Bytes cipher = XxteaEncryptBytes(plain, key);
    ASSERT_EQ(cipher.size(), length);
    EXPECT_NE(cipher, plain) << length;
    EXPECT_EQ(XXTEA::DecryptBytes(cipher, key), plain) << length;
  }
}

TEST(XxteaEncrypt, KeyChangesTheCipher) {
  const std::array<std::uint8_t, 16> plain{'0', '1', '2', '3', '4', '5', '6', '7',
                                           '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  std::array<std::uint8_t, 16> key{};
  const Bytes first = XxteaEncryptBytes(plain, key);
  key[15] = 1;
  EXPECT_NE(XxteaEncryptBytes(plain, key), first);
}

}  // namespace
}  // namespace zek::sim
