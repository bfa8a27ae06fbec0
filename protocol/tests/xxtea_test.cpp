#include "protocol/xxtea.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zek::XXTEA {
namespace {

// ---- BytesToWords ----

struct ToWordsCase {
  const char* name;
  Bytes bytes;
  bool include_length;
  TUint32Array expected;
};
void PrintTo(const ToWordsCase& c, std::ostream* os) {
  *os << c.name;
}

class BytesToWordsTest : public testing::TestWithParam<ToWordsCase> {};

TEST_P(BytesToWordsTest, PacksLittleEndian) {
  EXPECT_EQ(BytesToWords(GetParam().bytes, GetParam().include_length), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BytesToWordsTest,
    testing::Values(
        ToWordsCase{"Empty", {}, false, {}},
        // only the length word, holding 0
        ToWordsCase{"EmptyWithLength", {}, true, {0}},
        ToWordsCase{"OneWord", {0x01, 0x02, 0x03, 0x04}, false, {0x04030201}},
        // five bytes fill two words, the second partly
        ToWordsCase{"PartialLastWord", {0x01, 0x02, 0x03, 0x04, 0x05}, false, {0x04030201, 0x05}},
        // … and the length word 5 follows
        ToWordsCase{"PartialLastWordWithLength",
                    {0x01, 0x02, 0x03, 0x04, 0x05},
                    true,
                    {0x04030201, 0x05, 5}},
        ToWordsCase{"EightBytesWithLength",
                    {0xEF, 0xBE, 0xAD, 0xDE, 0x00, 0x00, 0x00, 0x80},
                    true,
                    {0xDEADBEEF, 0x80000000, 8}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- WordsToBytes ----

struct ToBytesCase {
  const char* name;
  TUint32Array words;
  bool include_length;
  Bytes expected;
};
void PrintTo(const ToBytesCase& c, std::ostream* os) {
  *os << c.name;
}

class WordsToBytesTest : public testing::TestWithParam<ToBytesCase> {};

TEST_P(WordsToBytesTest, UnpacksLittleEndian) {
  EXPECT_EQ(WordsToBytes(GetParam().words, GetParam().include_length), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WordsToBytesTest,
    testing::Values(ToBytesCase{"Empty", {}, false, {}},
                    ToBytesCase{"TwoWords",
                                {0x04030201, 0x08070605},
                                false,
                                {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
                    // two data words (L = 8); the stated length may be 5 … 8
                    ToBytesCase{"StatedFive",
                                {0x04030201, 0x08070605, 5},
                                true,
                                {0x01, 0x02, 0x03, 0x04, 0x05}},
                    ToBytesCase{"StatedEight",
                                {0x04030201, 0x08070605, 8},
                                true,
                                {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
                    ToBytesCase{"StatedBelowRange", {0x04030201, 0x08070605, 4}, true, {}},
                    ToBytesCase{"StatedAboveRange", {0x04030201, 0x08070605, 9}, true, {}},
                    ToBytesCase{"StatedHuge", {0x04030201, 0x08070605, 0xFFFFFFFF}, true, {}},
                    // only a length word: L = 0, so only 0 is in range
                    ToBytesCase{"LengthWordOnly", {0}, true, {}},
                    ToBytesCase{"LengthWordOnlyNonzero", {1}, true, {}},
                    ToBytesCase{"NoWordsWithLength", {}, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BytesWordsRoundTrip, IncludeLengthRestoresEveryLength) {
  for (std::size_t length = 0; length <= 13; ++length) {
    Bytes bytes;
    for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(0xA0 + i));
    const TUint32Array words = BytesToWords(bytes, true);
    EXPECT_EQ(words.size(), (length + 3) / 4 + 1) << "length " << length;
    EXPECT_EQ(WordsToBytes(words, true), bytes) << "length " << length;
  }
}

TEST(BytesWordsRoundTrip, WithoutLengthPadsToWholeWords) {
  const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x05};
  EXPECT_EQ(WordsToBytes(BytesToWords(bytes, false), false),
            (Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x00, 0x00}));
}

// ---- DecryptWords ----

// Published XXTEA vectors (TeaCrypt, L. J. Drews): ciphertext decrypts to plaintext.
struct VectorCase {
  const char* name;
  std::array<std::uint32_t, 4> key;
  TUint32Array plain;
  TUint32Array cipher;
};
void PrintTo(const VectorCase& c, std::ostream* os) {
  *os << c.name;
}

class DecryptWordsTest : public testing::TestWithParam<VectorCase> {};

TEST_P(DecryptWordsTest, MatchesPublishedVectors) {
  const auto& c = GetParam();
  EXPECT_EQ(DecryptWords(c.cipher, c.key, c.cipher.size()), c.plain);
}

constexpr std::array<std::uint32_t, 4> kZeroKey = {0, 0, 0, 0};
constexpr std::array<std::uint32_t, 4> kKey = {0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF};

INSTANTIATE_TEST_SUITE_P(
    Table, DecryptWordsTest,
    testing::Values(
        VectorCase{"TwoWordsZeroKey", kZeroKey, {0x00000000, 0x00000000}, {0x053704AB, 0x575D8C80}},
        VectorCase{"TwoWords", kKey, {0x01234567, 0x89ABCDEF}, {0x34354989, 0xDD7D1A7A}},
        VectorCase{"ThreeWords",
                   kKey,
                   {0x01234567, 0x89ABCDEF, 0x01234567},
                   {0xEBC5DD46, 0xBE0FEE71, 0xC6BF7193}},
        VectorCase{"FourWordsZeroKey",
                   kZeroKey,
                   {0, 0, 0, 0},
                   {0xE6C8D5FF, 0x070FB6E4, 0x98A534F7, 0xAC03E399}},
        VectorCase{"FourWords",
                   kKey,
                   {0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F},
                   {0x3EA0E16C, 0x9969535A, 0xE4796D50, 0xF217EEEA}},
        VectorCase{"FourWordsRepeated",
                   kKey,
                   {0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF},
                   {0x2B4AB1A4, 0x0E487B6D, 0x9A3AACC7, 0xE4132216}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecryptWords, LeavesWordsBeyondNUntouched) {
  TUint32Array v = {0x053704AB, 0x575D8C80, 0xCAFEBABE};
  EXPECT_EQ(DecryptWords(v, kZeroKey, 2), (TUint32Array{0, 0, 0xCAFEBABE}));
}

TEST(DecryptWords, ZeroWordsIsANoOp) {
  const TUint32Array v = {1, 2};
  EXPECT_EQ(DecryptWords(v, kKey, 0), v);
}

// ---- DecryptBytes ----

TEST(DecryptBytes, AuthBlockUnderSystemIdKey) {
  // Key text of SystemID 01 23 45 67 89 AB CD EF.
  const std::string key = "0123456789ABCDEF";
  const Bytes cipher = {0xFE, 0xA0, 0xE0, 0xF9, 0x5E, 0xF2, 0x4B, 0x48,
                        0x25, 0x21, 0x98, 0x8A, 0xE3, 0xEB, 0x30, 0x44};
  const Bytes plain = DecryptBytes(cipher, Bytes(key.begin(), key.end()));
  EXPECT_EQ(std::string(plain.begin(), plain.end()), "ZEK-AUTH-2107-OK");
}

TEST(DecryptBytes, EmptyDataGivesEmptyOutput) {
  const Bytes key(16, 0x30);
  EXPECT_EQ(DecryptBytes({}, key), Bytes{});
}

TEST(DecryptBytes, SixteenBytesInSixteenOut) {
  const Bytes key(16, 0x41);
  for (std::uint8_t fill : {0x00, 0x5A, 0xFF}) {
    EXPECT_EQ(DecryptBytes(Bytes(16, fill), key).size(), 16u) << int{fill};
  }
}

TEST(DecryptBytes, ReadsWordsLittleEndian) {
  // The FourWords vector written out as bytes, least significant first.
  const Bytes key = {0x33, 0x22, 0x11, 0x00, 0x77, 0x66, 0x55, 0x44,
                     0xBB, 0xAA, 0x99, 0x88, 0xFF, 0xEE, 0xDD, 0xCC};
  const Bytes cipher = {0x6C, 0xE1, 0xA0, 0x3E, 0x5A, 0x53, 0x69, 0x99,
                        0x50, 0x6D, 0x79, 0xE4, 0xEA, 0xEE, 0x17, 0xF2};
  const Bytes plain = {0x03, 0x02, 0x01, 0x00, 0x07, 0x06, 0x05, 0x04,
                       0x0B, 0x0A, 0x09, 0x08, 0x0F, 0x0E, 0x0D, 0x0C};
  EXPECT_EQ(DecryptBytes(cipher, key), plain);
}

}  // namespace
}  // namespace zek::XXTEA
