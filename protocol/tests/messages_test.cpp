#include "protocol/messages.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/texts.h"
#include "protocol/tests/wire_bytes.h"

namespace zek {
namespace {

using testing_wire::CheckedReport;
using testing_wire::Report;

// The status example: code '0' | n = 16 | run state 2, unused, loop count 5 |
// slot 0: linked + secured, -60 | slot 1: linked, -80 | slot 2: idle | check 0x51.
const THIDbuffer kStatusExample =
    Report({0x30, 0x10, 0x02, 0x00, 0x05, 0x00, 0x03, 0xC4, 0x00, 0x00, 0x01, 0xB0, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x51});

// ---- CheckDeviceMessage ----

struct CheckCase {
  const char* name;
  THIDbuffer data;
  MessageCheck expected;
};
void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

class CheckDeviceMessageTest : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckDeviceMessageTest, DropsBadLengthAndBadCheckByte) {
  EXPECT_EQ(CheckDeviceMessage(GetParam().data), GetParam().expected);
}

THIDbuffer WithByte(THIDbuffer data, std::size_t at, std::uint8_t value) {
  data[at] = value;
  return data;
}

THIDbuffer FullLengthStatus() {
  // code '0' | n = 57 | 57 zero bytes | check 0x30 ^ 0x39 in the last byte
  THIDbuffer data = Report({0x30, 57});
  data[kReportDataSize - 1] = 0x09;
  return data;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckDeviceMessageTest,
    testing::Values(
        CheckCase{"StatusExample", kStatusExample, MessageCheck::Valid},
        // check byte 0x51 with its lowest bit flipped
        CheckCase{"CheckByteOneBitOff", WithByte(kStatusExample, 18, 0x50),
                  MessageCheck::BadCheckByte},
        // a payload byte (slot 0 RSSI 0xC4) with one bit flipped
        CheckCase{"PayloadOneBitOff", WithByte(kStatusExample, 7, 0xC5),
                  MessageCheck::BadCheckByte},
        // 'E' | n = 0 | check = code
        CheckCase{"ScriptRestored", Report({0x45, 0x00, 0x45}), MessageCheck::Valid},
        CheckCase{"EmptyPayloadWrongCheck", Report({0x30, 0x00, 0x31}), MessageCheck::BadCheckByte},
        // 'E' | n = 2 | 12 lines LE | check
        CheckCase{"ScriptWritten", Report({0x45, 0x02, 0x0C, 0x00, 0x4B}), MessageCheck::Valid},
        // an unknown code passes the check; ignoring it is the dispatcher's job
        CheckCase{"UnknownCodeRightCheck", Report({0x5A, 0x01, 0x33, 0x68}), MessageCheck::Valid},
        CheckCase{"FiftySevenBytes", FullLengthStatus(), MessageCheck::Valid},
        // the check byte of n = 58 would lie at offset 60, outside the report
        CheckCase{"FiftyEightBytes", Report({0x30, 58}), MessageCheck::BadLength},
        CheckCase{"LengthFF", Report({0x30, 0xFF}), MessageCheck::BadLength},
        // code 0, n = 0, check 0: well-formed, and then ignored for its code
        CheckCase{"AllZero", Report({}), MessageCheck::Valid}),
    [](const auto& info) { return std::string(info.param.name); });

struct CodeCase {
  std::uint8_t code;
  bool known;
};
void PrintTo(const CodeCase& c, std::ostream* os) {
  *os << "code" << std::hex << int{c.code};
}

class KnownMessageCodeTest : public testing::TestWithParam<CodeCase> {};

TEST_P(KnownMessageCodeTest, OnlyTheFourCodesAreHandled) {
  EXPECT_EQ(IsKnownMessageCode(GetParam().code), GetParam().known);
}

INSTANTIATE_TEST_SUITE_P(Table, KnownMessageCodeTest,
                         testing::Values(CodeCase{0x30, true}, CodeCase{0x34, true},
                                         CodeCase{0x38, true}, CodeCase{0x45, true},
                                         CodeCase{0x5A, false}, CodeCase{0x00, false},
                                         CodeCase{0x2F, false}, CodeCase{0x41, false}));

TEST(MessagePayload, IsTheNBytesAfterTheLength) {
  const THIDbuffer data = Report({0x45, 0x02, 0x0C, 0x00, 0x4B});
  const auto payload = MessagePayload(data);
  ASSERT_EQ(payload.size(), 2u);
  EXPECT_EQ(payload.data(), data.data() + 2);
}

TEST(MessagePayload, NeverReachesPastTheReport) {
  const THIDbuffer data = Report({0x30, 0xFF});
  const auto payload = MessagePayload(data);
  EXPECT_EQ(payload.size(), kMaxMessagePayload);
  EXPECT_LE(payload.data() + payload.size(), data.data() + data.size());
}

// ---- DecodeStatus ----

struct StatusCase {
  const char* name;
  THIDbuffer data;
  TStatusMessage expected;
};
void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.name;
}

class DecodeStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(DecodeStatusTest, FillsRunStateLoopCountAndSlots) {
  const TStatusMessage status = DecodeStatus(GetParam().data);
  const TStatusMessage& expected = GetParam().expected;
  EXPECT_EQ(status.isRunScript, expected.isRunScript);
  EXPECT_EQ(status.repeatCount, expected.repeatCount);
  EXPECT_EQ(status.subs, expected.subs);
  EXPECT_EQ(status.connected, expected.connected);
  EXPECT_EQ(status.secured, expected.secured);
  EXPECT_EQ(status.rssi, expected.rssi);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeStatusTest,
    testing::Values(
        StatusCase{"Example",
                   kStatusExample,
                   {true, 5, 3, {true, true, false}, {true, false, false}, {-60, -80, 0}}},
        // '0' | n = 8 | idle, loop 0 | slot 0: linked, RSSI 0x10 | check
        StatusCase{"RssiIsByteMinus256",
                   Report({0x30, 0x08, 0x00, 0x00, 0x00, 0x00, 0x01, 0x10, 0x00, 0x00, 0x29}),
                   {false, 0, 1, {true, false, false}, {false, false, false}, {-240, 0, 0}}},
        // n = 7 announces no slot: slot 0's bytes are there but not taken
        StatusCase{"SevenBytesNoSlot",
                   Report({0x30, 0x07, 0x02, 0x00, 0x03, 0x00, 0x03, 0xC4, 0x00, 0xF1}),
                   {true, 3, 0, {}, {}, {}}},
        // n = 1: run state only; the loop count's fixed place holds zeros
        StatusCase{"OneByteNoSlot", Report({0x30, 0x01, 0x02, 0x33}), {true, 0, 0, {}, {}, {}}},
        // n = 0: (0 - 4) / 4 = -1 slots is stored as none; payload byte 0 is the check
        // byte 0x30, which is not "running"
        StatusCase{"EmptyPayloadNoSlot", Report({0x30, 0x00, 0x30}), {false, 0, 0, {}, {}, {}}},
        // run state 1 is not running; only 2 is
        StatusCase{"RunStateOneIsNotRunning",
                   Report({0x30, 0x10, 0x01, 0x00, 0x05, 0x00, 0x03, 0xC4, 0x00, 0x00, 0x01, 0xB0,
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x52}),
                   {false, 5, 3, {true, true, false}, {true, false, false}, {-60, -80, 0}}},
        // n = 20 announces four slots; an entry holds three, the fourth is not read
        StatusCase{"TwentyBytesClampedToThree",
                   Report({0x30, 0x14, 0x00, 0x00, 0x00, 0x00, 0x03, 0xC4, 0x00, 0x00, 0x03, 0xC5,
                           0x00, 0x00, 0x03, 0xC6, 0x00, 0x00, 0x03, 0xC7, 0x00, 0x00, 0x24}),
                   {false, 0, 3, {true, true, true}, {true, true, true}, {-60, -59, -58}}},
        StatusCase{"FiftySevenBytesClampedToThree", FullLengthStatus(), {false, 0, 3, {}, {}, {}}},
        // a length no checked message has: still three slots, nothing read past the report
        StatusCase{"LengthFFClampedToThree",
                   Report({0x30, 0xFF, 0x02, 0x00, 0x01, 0x00, 0x01, 0x01}),
                   {true, 1, 3, {true, false, false}, {false, false, false}, {-255, 0, 0}}},
        // n = 8: one slot; slot 1's place (check byte FF, then 03 B0) is not read
        StatusCase{
            "SlotsBeyondSubsStayZero",
            Report({0x30, 0x08, 0x00, 0x00, 0x00, 0x00, 0x03, 0xC4, 0x00, 0x00, 0xFF, 0x03, 0xB0}),
            {false, 0, 1, {true, false, false}, {true, false, false}, {-60, 0, 0}}},
        // loop count 0x1234, little-endian
        StatusCase{"LoopCountLittleEndian",
                   Report({0x30, 0x04, 0x00, 0x00, 0x34, 0x12, 0x12}),
                   {false, 0x1234, 0, {}, {}, {}}},
        // slot 0 state 0xFE: secured bit without link bit; slot 1 state 0xFD: link only;
        // the other bits mean nothing. RSSI 0xFF = -1, 0x01 = -255.
        StatusCase{"StateBitsIndependent",
                   Report({0x30, 0x10, 0x00, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0xFD, 0x01,
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xDD}),
                   {false, 0, 3, {false, true, false}, {true, false, false}, {-1, -255, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- DecodeConfig ----

// '8' | n = 23 | auto-run, mouse step, touch step | vid 2007 LE | pid 2107 LE | 16 name bytes |
// check
THIDbuffer ConfigWithName(const std::vector<std::uint8_t>& name_bytes) {
  std::vector<std::uint8_t> payload = {0x01, 0x20, 0x40, 0xD7, 0x07, 0x3B, 0x08};
  payload.insert(payload.end(), name_bytes.begin(), name_bytes.end());
  payload.resize(23, 0x00);
  return CheckedReport(0x38, payload);
}

std::vector<std::uint8_t> Ascii(const std::string& text) {
  return {text.begin(), text.end()};
}

struct ConfigCase {
  const char* name;
  THIDbuffer data;
  TConfigMessage expected;
};
void PrintTo(const ConfigCase& c, std::ostream* os) {
  *os << c.name;
}

class DecodeConfigTest : public testing::TestWithParam<ConfigCase> {};

TEST_P(DecodeConfigTest, ReadsFixedOffsetsAndCleansTheName) {
  const TConfigMessage config = DecodeConfig(GetParam().data);
  const TConfigMessage& expected = GetParam().expected;
  EXPECT_EQ(config.autoScript, expected.autoScript);
  EXPECT_EQ(config.stepMouse, expected.stepMouse);
  EXPECT_EQ(config.stepTouch, expected.stepTouch);
  EXPECT_EQ(config.vid, expected.vid);
  EXPECT_EQ(config.pid, expected.pid);
  EXPECT_EQ(config.bleName, expected.bleName);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeConfigTest,
    testing::Values(
        // '8' | n = 23 | auto on | 32 | 64 | vid 2007 | pid 2107 | "ZEK" + 13 zeros | check
        ConfigCase{
            "ZeroPaddedName",
            Report({0x38, 0x17, 0x01, 0x20, 0x40, 0xD7, 0x07, 0x3B, 0x08, 0x5A, 0x45, 0x4B, 0x00,
                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF9}),
            {true, 32, 64, 2007, 2107, "ZEK"}},
        ConfigCase{"SixteenBytesWithoutZero",
                   ConfigWithName(Ascii("ABCDEFGHIJKLMNOP")),
                   {true, 32, 64, 2007, 2107, "ABCDEFGHIJKLMNOP"}},
        ConfigCase{"SpacePadded",
                   ConfigWithName(Ascii("  ZEK           ")),
                   {true, 32, 64, 2007, 2107, "ZEK"}},
        ConfigCase{
            "InnerSpaceKept", ConfigWithName(Ascii("Z EK")), {true, 32, 64, 2007, 2107, "Z EK"}},
        // tab, SOH, LF, CR and DEL around the name
        ConfigCase{"ControlCharactersStripped",
                   ConfigWithName({0x09, 0x01, 'Z', 'E', 'K', 0x0A, 0x0D, 0x7F}),
                   {true, 32, 64, 2007, 2107, "ZEK"}},
        // U+0085 and U+009F (C1 controls) around the name
        ConfigCase{"C1ControlsStripped",
                   ConfigWithName({0xC2, 0x85, 'Z', 'E', 'K', 0xC2, 0x9F}),
                   {true, 32, 64, 2007, 2107, "ZEK"}},
        ConfigCase{"Chinese",
                   ConfigWithName({0xE8, 0x93, 0x9D, 0xE7, 0x89, 0x99}),
                   {true, 32, 64, 2007, 2107, "\xE8\x93\x9D\xE7\x89\x99"}},
        // an invalid byte becomes U+FFFD
        ConfigCase{"InvalidByteReplaced",
                   ConfigWithName({'Z', 0xFF, 'K'}),
                   {true, 32, 64, 2007, 2107, "Z\xEF\xBF\xBDK"}},
        // a three-byte character cut off by the 16-byte field becomes U+FFFD
        ConfigCase{"CutCharacterReplaced",
                   ConfigWithName({'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A',
                                   'A', 'A', 0xE8}),
                   {true, 32, 64, 2007, 2107, "AAAAAAAAAAAAAAA\xEF\xBF\xBD"}},
        // '8' | n = 3 | auto 1 | 16 | 32 | check 0x0A | 08 | 3B 08 | "ZEK": the fields keep
        // their fixed places whatever n says, so the check byte lands in the VID
        ConfigCase{"FixedOffsetsWhateverTheLength",
                   Report({0x38, 0x03, 0x01, 0x10, 0x20, 0x0A, 0x08, 0x3B, 0x08, 'Z', 'E', 'K'}),
                   {true, 16, 32, 0x080A, 2107, "ZEK"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- ScriptWrittenText ----

std::string Written(const char* count) {
  return std::string(texts::kScriptWrittenPrefix) + count +
         std::string(texts::kScriptWrittenSuffix);
}

struct WrittenCase {
  const char* name;
  THIDbuffer data;
  std::string expected;
};
void PrintTo(const WrittenCase& c, std::ostream* os) {
  *os << c.name;
}

class ScriptWrittenTextTest : public testing::TestWithParam<WrittenCase> {};

TEST_P(ScriptWrittenTextTest, NamesTheOutcome) {
  EXPECT_EQ(ScriptWrittenText(GetParam().data), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptWrittenTextTest,
    testing::Values(
        // 'E' | n = 0 | check
        WrittenCase{"Restored", Report({0x45, 0x00, 0x45}), std::string(texts::kScriptRestored)},
        // 'E' | n = 2 | 12 lines LE | check
        WrittenCase{"TwelveLines", Report({0x45, 0x02, 0x0C, 0x00, 0x4B}), Written("12")},
        // 890 = 0x037A
        WrittenCase{"MostLines", Report({0x45, 0x02, 0x7A, 0x03, 0x3E}), Written("890")},
        // both count bytes are read: 0xFFFF unsigned
        WrittenCase{"FullSixteenBits", Report({0x45, 0x02, 0xFF, 0xFF, 0x47}), Written("65535")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zek
