#include "common/bytes.h"

#include <gtest/gtest.h>

namespace zek {
namespace {

TEST(Bytes, XorOfEmptyIsZeroAndOfCommandIsItself) {
  EXPECT_EQ(XorOf({}), 0);
  const std::uint8_t query_auth[] = {0x34, 0x00};
  EXPECT_EQ(XorOf(query_auth), 0x34);
}

TEST(Bytes, HexRoundTrip) {
  const Bytes bytes{0x00, 0xAB, 0x1F};
  EXPECT_EQ(ToHexLower(bytes), "00ab1f");
  EXPECT_EQ(ParseHex("00AB1f"), bytes);
}

TEST(Bytes, ParseHexRefusesOddLengthAndNonHex) {
  EXPECT_FALSE(ParseHex("abc").has_value());
  EXPECT_FALSE(ParseHex("zz").has_value());
  EXPECT_EQ(ParseHex(""), Bytes{});
}

TEST(Bytes, LittleEndianHelpers) {
  std::uint8_t buf[4] = {};
  PutLe32(buf, 0x12345678);
  EXPECT_EQ(buf[0], 0x78);
  EXPECT_EQ(buf[3], 0x12);
  EXPECT_EQ(GetLe16(buf), 0x5678);
}

}  // namespace
}  // namespace zek
