#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "emulhid/emul_hid.h"
#include "emulhid/tests/test_util.h"

namespace zek {
namespace {

using test::Bytes;
using ByteVector = std::vector<std::uint8_t>;

std::string CaseName(const char* name) {
  return name;
}

// ---- Keyboard --------------------------------------------------------------

struct KeyOp {
  bool press;
  std::int32_t usage;
};
constexpr KeyOp Press(std::int32_t u) {
  return {true, u};
}
constexpr KeyOp Release(std::int32_t u) {
  return {false, u};
}

struct KeyboardCase {
  const char* name;
  std::vector<KeyOp> ops;
  std::uint8_t report_id;
  ByteVector expected;
};
void PrintTo(const KeyboardCase& c, std::ostream* os) {
  *os << c.name;
}

class KeyboardReport : public ::testing::TestWithParam<KeyboardCase> {};

TEST_P(KeyboardReport, Bytes) {
  EmulHid hid;
  for (const KeyOp& op : GetParam().ops) {
    if (op.press) {
      hid.KeyAdd(op.usage);
    } else {
      hid.KeyRemove(op.usage);
    }
  }
  EXPECT_EQ(Bytes(hid.BuildKeyboardReport(GetParam().report_id)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardReport,
    ::testing::Values(
        KeyboardCase{"Empty", {}, 0, {0x00, 0x00, 0, 0, 0, 0, 0, 0}},
        KeyboardCase{"CtrlShiftA_WithId",
                     {Press(224), Press(225), Press(4)},
                     1,
                     {0x01,        // report ID
                      0x03,        // modifiers: LeftControl | LeftShift
                      0x00,        // reserved
                      0x04, 0, 0,  // A
                      0, 0, 0}},
        KeyboardCase{"HoleBeforeBAndC",
                     {Press(4), Press(5), Release(4), Press(6)},
                     0,
                     {0x00, 0x00,                // modifiers, reserved
                      0x05, 0x06, 0, 0, 0, 0}},  // B, C; the hole is skipped
        KeyboardCase{"SevenKeysSendFirstSix",
                     {Press(4), Press(5), Press(6), Press(7), Press(8), Press(9), Press(10)},
                     0,
                     {0x00, 0x00, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}},  // 10 dropped
        KeyboardCase{"ModifiersCountWhereverTheyStand",
                     {Press(4), Press(5), Press(6), Press(7), Press(8), Press(9), Press(10),
                      Press(231), Press(229)},
                     0,
                     {0xA0,  // RightGUI (bit 7) | RightShift (bit 5)
                      0x00, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}},
        KeyboardCase{"AllEightModifiers",
                     {Press(224), Press(225), Press(226), Press(227), Press(228), Press(229),
                      Press(230), Press(231)},
                     0,
                     {0xFF, 0x00, 0, 0, 0, 0, 0, 0}},
        KeyboardCase{"UsagesOutsideKeysAndModifiersIgnored",
                     {Press(1), Press(3), Press(232), Press(1000), Press(-4), Press(223)},
                     0,
                     {0x00, 0x00, 0xDF, 0, 0, 0, 0, 0}},  // only 223 is a key usage
        KeyboardCase{"ReleasedModifierClearsItsBit",
                     {Press(224), Press(4), Release(224)},
                     0,
                     {0x00, 0x00, 0x04, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return CaseName(info.param.name); });

TEST(KeyboardReportState, BuildingChangesNoKey) {
  EmulHid hid;
  hid.KeyAdd(224);
  hid.KeyAdd(4);
  const ReportBytes first = hid.BuildKeyboardReport(1);
  EXPECT_EQ(hid.BuildKeyboardReport(1), first);
  EXPECT_EQ(hid.KeyCount(), 2);
}

// ---- Mouse -----------------------------------------------------------------

struct Set {
  std::int32_t usage;
  std::int32_t value;
};

struct MouseCase {
  const char* name;
  std::vector<Set> sets;
  std::uint8_t report_id;
  ByteVector expected;
};
void PrintTo(const MouseCase& c, std::ostream* os) {
  *os << c.name;
}

class MouseReport : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MouseReport, Bytes) {
  EmulHid hid;
  for (const Set& s : GetParam().sets) hid.MouseSet(s.usage, s.value);
  EXPECT_EQ(Bytes(hid.BuildMouseReport(GetParam().report_id)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MouseReport,
    ::testing::Values(
        MouseCase{"LeftDownXPlus5YMinus3_WithId",
                  {{1, 1}, {48, 5}, {49, -3}},
                  2,
                  {0x02,    // report ID
                   0x01,    // buttons: left
                   0x05,    // X +5
                   0xFD,    // Y -3
                   0x00}},  // wheel
        MouseCase{"XClampedTo127", {{48, 300}}, 0, {0x00, 0x7F, 0x00, 0x00}},
        MouseCase{"XClampedToMinus127", {{48, -300}}, 0, {0x00, 0x81, 0x00, 0x00}},
        MouseCase{"YAndWheelClamped", {{49, 128}, {50, -128}}, 0, {0x00, 0x00, 0x7F, 0x81}},
        MouseCase{"ValuesAtTheLimitsPass",
                  {{48, 127}, {49, -127}, {50, -1}},
                  0,
                  {0x00, 0x7F, 0x81, 0xFF}},
        MouseCase{"FiveButtonsAnyValueFromOne",
                  {{1, 1}, {2, 1}, {3, 2}, {4, 1}, {5, 100}},
                  0,
                  {0x1F, 0x00, 0x00, 0x00}},  // bits 0-4
        MouseCase{"ButtonsBelowOneAreUp", {{1, 1}, {2, -1}, {3, 0}}, 0, {0x01, 0x00, 0x00, 0x00}},
        MouseCase{"UnknownUsagesIgnored",
                  {{6, 1}, {47, 9}, {51, 9}, {2, 1}},
                  0,
                  {0x02, 0x00, 0x00, 0x00}}),  // right button only
    [](const auto& info) { return CaseName(info.param.name); });

TEST(MouseReportState, MovementIsSentOnceButtonsStay) {
  EmulHid hid;
  hid.MouseSet(kUsageButtonLeft, 1);
  hid.MouseSet(kUsageX, 5);
  hid.MouseSet(kUsageY, -3);
  hid.MouseSet(kUsageWheel, 2);
  EXPECT_EQ(Bytes(hid.BuildMouseReport(2)),
            (ByteVector{0x02, 0x01, 0x05, 0xFD, 0x02}));  // ID, left, X, Y, wheel
  EXPECT_EQ(Bytes(hid.BuildMouseReport(2)),
            (ByteVector{0x02, 0x01, 0x00, 0x00, 0x00}));  // movement consumed
  EXPECT_EQ(hid.MouseCount(), 4);
  EXPECT_EQ(hid.MouseList()[0], (TUsageValue{kUsageButtonLeft, 1}));
  EXPECT_EQ(hid.MouseList()[1], (TUsageValue{kUsageX, 0}));
  EXPECT_EQ(hid.MouseList()[2], (TUsageValue{kUsageY, 0}));
  EXPECT_EQ(hid.MouseList()[3], (TUsageValue{kUsageWheel, 0}));

  // Releasing the button now leaves nothing but zeros: the table empties.
  hid.MouseSet(kUsageButtonLeft, 0);
  EXPECT_EQ(hid.MouseCount(), 0);
}

// ---- Touch -----------------------------------------------------------------

struct TouchCase {
  const char* name;
  std::vector<Set> sets;
  std::uint8_t report_id;
  ByteVector expected;
};
void PrintTo(const TouchCase& c, std::ostream* os) {
  *os << c.name;
}

class TouchReport : public ::testing::TestWithParam<TouchCase> {};

TEST_P(TouchReport, Bytes) {
  EmulHid hid;
  for (const Set& s : GetParam().sets) hid.TouchSet(s.usage, s.value);
  EXPECT_EQ(Bytes(hid.BuildTouchReport(GetParam().report_id)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TouchReport,
    ::testing::Values(
        TouchCase{"PressedContact_WithId",
                  {{1, 1023}, {2, 1}, {66, 1}, {48, 1920}, {49, 3840}},
                  8,
                  {0x08,          // report ID
                   0xFF,          // pressure bits 0-7
                   0x0F,          // pressure bits 8-9, contact, tip switch
                   0x80, 0x07,    // X 1920
                   0x00, 0x0F}},  // Y 3840
        TouchCase{"XAboveLimitSentAsMaximum",
                  {{48, 4000}},
                  0,
                  {0x00, 0x00, 0x00, 0x0F, 0x00, 0x00}},  // X 3840
        TouchCase{"NegativeXSentAsZero",
                  {{48, -5}, {49, 0x123}},
                  0,
                  {0x00, 0x00, 0x00, 0x00, 0x23, 0x01}},  // X 0, Y 0x123
        TouchCase{
            "YAboveLimitSentAsMaximum", {{49, 5000}}, 0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x0F}},
        TouchCase{"PressureClampedTo1023", {{1, 5000}}, 0, {0xFF, 0x03, 0x00, 0x00, 0x00, 0x00}},
        TouchCase{"PressureTenBitsSplit", {{1, 0x155}}, 0, {0x55, 0x01, 0x00, 0x00, 0x00, 0x00}},
        TouchCase{"PressureBelowOneOmitted",
                  {{1, -7}, {2, 1}},
                  0,
                  {0x00, 0x04, 0x00, 0x00, 0x00, 0x00}},  // contact only
        TouchCase{"BarrelSwitchAndInvert",
                  {{68, 1}, {60, 3}},
                  0,
                  {0x00, 0x30, 0x00, 0x00, 0x00, 0x00}},  // bits 4 and 5
        TouchCase{"FlagsBelowOneAreClear",
                  {{2, 1}, {66, -1}, {68, 0}},
                  0,
                  {0x00, 0x04, 0x00, 0x00, 0x00, 0x00}},
        TouchCase{"UnknownUsagesIgnored",
                  {{3, 1}, {50, 9}, {67, 1}, {2, 1}},
                  0,
                  {0x00, 0x04, 0x00, 0x00, 0x00, 0x00}}),
    [](const auto& info) { return CaseName(info.param.name); });

TEST(TouchReportState, AbsoluteValuesStayAfterBuilding) {
  EmulHid hid;
  hid.TouchSet(kUsageTouchContact, 1);
  hid.TouchSet(kUsageX, 100);
  const ReportBytes first = hid.BuildTouchReport(8);
  EXPECT_EQ(hid.BuildTouchReport(8), first);
  EXPECT_EQ(hid.TouchList()[1], (TUsageValue{kUsageX, 100}));
}

// ---- Consumer --------------------------------------------------------------

struct ConsumerCase {
  const char* name;
  std::int32_t value;
  std::uint8_t report_id;
  ByteVector expected;
};
void PrintTo(const ConsumerCase& c, std::ostream* os) {
  *os << c.name;
}

class ConsumerReport : public ::testing::TestWithParam<ConsumerCase> {};

TEST_P(ConsumerReport, Bytes) {
  EmulHid hid;
  hid.SetConsumer(GetParam().value);
  EXPECT_EQ(hid.ConsumerValue(), GetParam().value);
  EXPECT_EQ(Bytes(hid.BuildConsumerReport(GetParam().report_id)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsumerReport,
                         ::testing::Values(
                             ConsumerCase{
                                 "Usage0x223_WithId", 547, 4, {0x04, 0x23, 0x02}},  // ID, usage LE
                             ConsumerCase{"NoKey_WithId", 0, 4, {0x04, 0x00, 0x00}},
                             ConsumerCase{"OnlyLow16BitsSent", 0x1ABCD, 0, {0xCD, 0xAB}},
                             ConsumerCase{"Negative", -1, 0, {0xFF, 0xFF}}),
                         [](const auto& info) { return CaseName(info.param.name); });

// ---- BuildReport -------------------------------------------------------------

struct KindCase {
  const char* name;
  int kind;
  ByteVector expected;
};
void PrintTo(const KindCase& c, std::ostream* os) {
  *os << c.name;
}

class BuildReportByKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(BuildReportByKind, SelectsBuilderAndReportId) {
  EmulHid hid;
  hid.KeyAdd(4);
  hid.MouseSet(kUsageButtonLeft, 1);
  hid.TouchSet(kUsageTouchContact, 1);
  hid.SetConsumer(0xE9);
  EXPECT_EQ(Bytes(hid.BuildReport(GetParam().kind)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BuildReportByKind,
    ::testing::Values(KindCase{"Keyboard", 1, {0x01, 0x00, 0x00, 0x04, 0, 0, 0, 0, 0}},
                      KindCase{"Mouse", 3, {0x02, 0x01, 0x00, 0x00, 0x00}},
                      KindCase{"Touch", 4, {0x08, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00}},
                      KindCase{"Consumer", 10, {0x04, 0xE9, 0x00}}, KindCase{"Kind2", 2, {}},
                      KindCase{"Kind0", 0, {}}, KindCase{"Kind5", 5, {}},
                      KindCase{"Kind11", 11, {}}, KindCase{"KindMinus1", -1, {}}),
    [](const auto& info) { return CaseName(info.param.name); });

// ---- ReportBytes -------------------------------------------------------------

TEST(ReportBytesTest, ComparesOnlyTheBytesInUse) {
  ReportBytes a(2), b(2);
  b[5] = 0x77;  // beyond the size
  EXPECT_EQ(a, b);
  b[1] = 0x01;
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(ReportBytes(2) == ReportBytes(3));
  EXPECT_TRUE(ReportBytes().empty());
  EXPECT_EQ(ReportBytes(20).size(), ReportBytes::kCapacity);
}

}  // namespace
}  // namespace zek
