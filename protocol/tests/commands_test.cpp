#include "protocol/commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "protocol/tests/wire_bytes.h"

namespace zek {
namespace {

using testing_wire::BytesAre;

struct CommandCase {
  const char* name;
  std::function<TFrame()> build;
  std::vector<std::uint8_t> expected;  // the rest of the 61 bytes must be zero
};
void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandFrameTest : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandFrameTest, GoldenBytes) {
  EXPECT_TRUE(BytesAre(GetParam().build(), GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandFrameTest,
    testing::Values(
        // report ID | code | n = 0 | check = code
        CommandCase{"QueryAuth", BuildQueryAuthFrame, {0x00, 0x34, 0x00, 0x34}},
        CommandCase{"QueryStatus", BuildQueryStatusFrame, {0x00, 0x30, 0x00, 0x30}},
        CommandCase{"QueryConfig", BuildQueryConfigFrame, {0x00, 0x38, 0x00, 0x38}},
        // report ID | 'A' | n = 1 | run | check
        CommandCase{"RunScriptOn",
                    [] { return BuildRunScriptFrame(true); },
                    {0x00, 0x41, 0x01, 0x01, 0x41}},
        CommandCase{"RunScriptOff",
                    [] { return BuildRunScriptFrame(false); },
                    {0x00, 0x41, 0x01, 0x00, 0x40}},
        // report ID | 'I' | n = 1 | auto | check
        CommandCase{"AutoScriptOn",
                    [] { return BuildAutoScriptFrame(true); },
                    {0x00, 0x49, 0x01, 0x01, 0x49}},
        CommandCase{"AutoScriptOff",
                    [] { return BuildAutoScriptFrame(false); },
                    {0x00, 0x49, 0x01, 0x00, 0x48}},
        // report ID | 'J' | n = 2 | mouse 32 | touch 64 | check
        CommandCase{"SetStepInitial",
                    [] { return BuildSetStepFrame(32, 64); },
                    {0x00, 0x4A, 0x02, 0x20, 0x40, 0x28}},
        // 300 = 0x12C: only the low byte 0x2C travels
        CommandCase{"SetStepLowByteOnly",
                    [] { return BuildSetStepFrame(300, 64); },
                    {0x00, 0x4A, 0x02, 0x2C, 0x40, 0x24}},
        // report ID | 'L' | n = 4 | 123456 = 0x0001E240 little-endian | check
        CommandCase{"SetPasskey",
                    [] { return BuildSetPasskeyFrame(123456); },
                    {0x00, 0x4C, 0x04, 0x40, 0xE2, 0x01, 0x00, 0xEB}},
        // passkey 0 restores the default pairing
        CommandCase{"SetPasskeyDefault",
                    [] { return BuildSetPasskeyFrame(0); },
                    {0x00, 0x4C, 0x04, 0x00, 0x00, 0x00, 0x00, 0x48}},
        // report ID | 'N' | n = 4 | vid 2007 LE | pid 2107 LE | check
        CommandCase{"SetBleVidPidInitial",
                    [] { return BuildSetBleVidPidFrame(2007, 2107); },
                    {0x00, 0x4E, 0x04, 0xD7, 0x07, 0x3B, 0x08, 0xA9}},
        // vid 0x12345 and pid 0x7FFF0835 keep their low 16 bits: 0x2345, 0x0835
        CommandCase{"SetBleVidPidLow16Bits",
                    [] { return BuildSetBleVidPidFrame(0x12345, 0x7FFF0835); },
                    {0x00, 0x4E, 0x04, 0x45, 0x23, 0x35, 0x08, 0x11}},
        // report ID | '/' | n = 2 | rand 0, 0 before any MsgAuth | check
        CommandCase{"ResetBeforeAuth",
                    [] {
                      return BuildResetFrame({0x00, 0x00});
                    },
                    {0x00, 0x2F, 0x02, 0x00, 0x00, 0x2D}},
        // rand bytes in order
        CommandCase{"ResetWithRand",
                    [] {
                      return BuildResetFrame({0x12, 0x34});
                    },
                    {0x00, 0x2F, 0x02, 0x12, 0x34, 0x0B}}),
    [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
  const char* name;
  std::string utf8;
  std::vector<std::uint8_t> expected;  // empty: no frame
};
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class BleNameFrameTest : public testing::TestWithParam<NameCase> {};

TEST_P(BleNameFrameTest, SendsUpToSixteenUtf8Bytes) {
  const auto frame = BuildSetBleNameFrame(GetParam().utf8);
  if (GetParam().expected.empty()) {
    EXPECT_FALSE(frame.has_value());
  } else {
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(BytesAre(*frame, GetParam().expected));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BleNameFrameTest,
    testing::Values(
        // report ID | 'M' | n = 3 | "ZEK" | check
        NameCase{"DefaultName", "ZEK", {0x00, 0x4D, 0x03, 0x5A, 0x45, 0x4B, 0x1A}},
        // an empty name: n = 0, check = the code
        NameCase{"Empty", "", {0x00, 0x4D, 0x00, 0x4D}},
        // exactly 16 bytes: n = 16 | "A" … "P" | check
        NameCase{"SixteenBytes", "ABCDEFGHIJKLMNOP", {0x00, 0x4D, 0x10, 'A', 'B', 'C', 'D',
                                                      'E',  'F',  'G',  'H', 'I', 'J', 'K',
                                                      'L',  'M',  'N',  'O', 'P', 0x4D}},
        NameCase{"SeventeenBytes", "ABCDEFGHIJKLMNOPQ", {}},
        // five three-byte characters and one ASCII letter: 16 bytes
        NameCase{"SixteenBytesOfChinese",
                 "\xE8\x93\x9D\xE7\x89\x99\xE9\x94\xAE\xE9\xBC\xA0\xE6\x8E\xA7"
                 "A",
                 {0x00, 0x4D, 0x10, 0xE8, 0x93, 0x9D, 0xE7, 0x89, 0x99, 0xE9,
                  0x94, 0xAE, 0xE9, 0xBC, 0xA0, 0xE6, 0x8E, 0xA7, 0x41, 0xE4}},
        // six three-byte characters: 18 bytes, counted in bytes, not characters
        NameCase{"SixChineseCharactersAreTooLong",
                 "\xE8\x93\x9D\xE7\x89\x99\xE9\x94\xAE\xE9\xBC\xA0\xE6\x8E\xA7\xE5\x88\xB6",
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SlotCase {
  std::int32_t cur_sub;
  std::uint8_t command;
};
void PrintTo(const SlotCase& c, std::ostream* os) {
  *os << (c.cur_sub < 0 ? "slotMinus" : "slot") << (c.cur_sub < 0 ? -c.cur_sub : c.cur_sub);
}

class HidDataCommandByteTest : public testing::TestWithParam<SlotCase> {};

TEST_P(HidDataCommandByteTest, AddressesTheSelectedSlotOrAll) {
  EXPECT_EQ(HidDataCommandByte(GetParam().cur_sub), GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(Table, HidDataCommandByteTest,
                         testing::Values(SlotCase{0, 0x11}, SlotCase{1, 0x12}, SlotCase{2, 0x14},
                                         SlotCase{-1, 0x1F},
                                         // never selected; kept away from undefined codes
                                         SlotCase{3, 0x1F}, SlotCase{-2, 0x1F},
                                         SlotCase{40, 0x1F}));

struct HidDataCase {
  const char* name;
  std::int32_t cur_sub;
  std::vector<std::uint8_t> report;
  std::vector<std::uint8_t> expected;
};
void PrintTo(const HidDataCase& c, std::ostream* os) {
  *os << c.name;
}

class HidDataFrameTest : public testing::TestWithParam<HidDataCase> {};

TEST_P(HidDataFrameTest, WrapsTheReport) {
  const auto frame = BuildHidDataFrame(GetParam().cur_sub, GetParam().report);
  ASSERT_TRUE(frame.has_value());
  EXPECT_TRUE(BytesAre(*frame, GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HidDataFrameTest,
    testing::Values(
        // report ID | slot 0 | n = 9 | keyboard report: ID 1, left shift, reserved, 'a' … | check
        HidDataCase{"KeyboardToSlot0",
                    0,
                    {0x01, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00},
                    {0x00, 0x11, 0x09, 0x01, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},
        // the same report with the device node selected goes to every slot
        HidDataCase{"KeyboardToAllSlots",
                    -1,
                    {0x01, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00},
                    {0x00, 0x1F, 0x09, 0x01, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11}},
        // slot 1 | n = 3 | consumer report: ID 4, usage 0x00E9 LE | check
        HidDataCase{
            "ConsumerToSlot1", 1, {0x04, 0xE9, 0x00}, {0x00, 0x12, 0x03, 0x04, 0xE9, 0x00, 0xFC}},
        // slot 2 | n = 5 | mouse report: ID 2, left button, dx 10, dy -10, wheel 0 | check
        HidDataCase{"MouseToSlot2",
                    2,
                    {0x02, 0x01, 0x0A, 0xF6, 0x00},
                    {0x00, 0x14, 0x05, 0x02, 0x01, 0x0A, 0xF6, 0x00, 0xEE}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HidDataFrame, EmptyReportGivesNoFrame) {
  EXPECT_FALSE(BuildHidDataFrame(0, {}).has_value());
  EXPECT_FALSE(BuildHidDataFrame(-1, {}).has_value());
}

}  // namespace
}  // namespace zek
