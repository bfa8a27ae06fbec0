#include "protocol/frame.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "protocol/tests/wire_bytes.h"

namespace zek {
namespace {

using testing_wire::BytesAre;

struct FrameCase {
  const char* name;
  std::uint8_t code;
  std::vector<std::uint8_t> payload;
  std::vector<std::uint8_t> expected;  // the rest of the 61 bytes must be zero
};
void PrintTo(const FrameCase& c, std::ostream* os) {
  *os << c.name;
}

class BuildFrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(BuildFrameTest, LaysOutCodeLengthPayloadAndCheckByte) {
  EXPECT_TRUE(BytesAre(BuildFrame(GetParam().code, GetParam().payload), GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BuildFrameTest,
    testing::Values(
        // report ID | code | n | check byte = the code itself
        FrameCase{"EmptyPayload", 0x34, {}, {0x00, 0x34, 0x00, 0x34}},
        // report ID | CmdWriteScript | n = 1 | frame index 0 | check
        FrameCase{"RestoreDefaultScript", kCmdWriteScript, {0x00}, {0x00, 0x45, 0x01, 0x00, 0x44}},
        // report ID | code | n | 3 payload bytes | check
        FrameCase{
            "ThreeBytes", 0x4D, {0x5A, 0x45, 0x4B}, {0x00, 0x4D, 0x03, 0x5A, 0x45, 0x4B, 0x1A}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildFrame, FullPayloadPutsTheCheckByteInTheLastByte) {
  const std::vector<std::uint8_t> payload(kMaxFramePayload, 0xAA);
  // report ID | code | n = 57 | 57 × AA | check 0x45 ^ 0x39 ^ 0xAA (an odd count of AA)
  std::vector<std::uint8_t> expected(kReportSize, 0xAA);
  expected[0] = 0x00;
  expected[1] = 0x45;
  expected[2] = 0x39;
  expected[kReportSize - 1] = 0xD6;
  EXPECT_TRUE(BytesAre(BuildFrame(kCmdWriteScript, payload), expected));
}

TEST(BuildFrame, PayloadBeyondTheFrameIsCut) {
  const std::vector<std::uint8_t> payload(kMaxFramePayload + 5, 0x01);
  const TFrame frame = BuildFrame(0x45, payload);
  EXPECT_EQ(frame[kFrameLengthOffset], kMaxFramePayload);
  // 57 ones XOR to 1; 0x45 ^ 0x39 ^ 0x01
  EXPECT_EQ(frame[kReportSize - 1], 0x7D);
}

}  // namespace
}  // namespace zek
