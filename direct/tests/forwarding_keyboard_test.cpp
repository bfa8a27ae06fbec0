// Keyboard forwarding, the keypad mouse and the stop chord, driven through
// the keyboard hook's procedure as the system calls it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "direct/key_chords.h"
#include "direct/tests/direct_test_support.h"

namespace zek::test {
namespace {

constexpr std::uint8_t kModCtrlL = 0x01;
constexpr std::uint8_t kModShiftL = 0x02;
constexpr std::uint8_t kModCtrlR = 0x10;
constexpr std::uint8_t kModShiftR = 0x20;
constexpr std::uint8_t kUsageA = 4;
constexpr std::uint8_t kUsageB = 5;
constexpr std::intptr_t kClaimed = 1;
constexpr std::intptr_t kPassedOn = 0;

class KeyboardForwardingTest : public DirectControlTest {
 protected:
  KeyboardForwardingTest() { SwitchOn(); }

  // Ctrl(L)+Shift(L) held: the keypad drives the host's mouse.
  void Detach() {
    Press(kScanCtrlL);
    Press(kScanShiftL);
    ASSERT_TRUE(control.State().MouseDetached);
    env.sent.clear();
  }
};

TEST_F(KeyboardForwardingTest, HoldingAKeySendsItOnceAndItsReleaseOnce) {
  EXPECT_EQ(Press(kScanA), kClaimed);
  for (int repeat = 0; repeat < 3; ++repeat) EXPECT_EQ(Press(kScanA), kClaimed);
  EXPECT_EQ(Release(kScanA), kClaimed);
  EXPECT_EQ(env.SentBytes(), (std::vector<Bytes>{KeyboardReport(0, {kUsageA}), kAllKeysUp}));
  for (const RecordingEnv::Sent& s : env.sent) {
    EXPECT_EQ(s.device, env.deviceA.get());
    EXPECT_EQ(s.slot, 0);
  }
}

TEST_F(KeyboardForwardingTest, ExtendedKeysAndModifiersReachTheReport) {
  Press(kScanCtrlR);
  Press(kScanA);
  Press(kScanB);
  Release(kScanA);
  EXPECT_EQ(env.SentBytes(), (std::vector<Bytes>{
                                 KeyboardReport(kModCtrlR),
                                 KeyboardReport(kModCtrlR, {kUsageA}),
                                 KeyboardReport(kModCtrlR, {kUsageA, kUsageB}),
                                 KeyboardReport(kModCtrlR, {kUsageB}),
                             }));
}

TEST_F(KeyboardForwardingTest, UnknownScanCodeIsSwallowedUnsent) {
  EXPECT_EQ(Press(kScanUnknown), kClaimed);
  EXPECT_EQ(Release(kScanUnknown), kClaimed);
  EXPECT_TRUE(env.sent.empty());
}

TEST_F(KeyboardForwardingTest, WithoutASelectedDeviceTheTablesChangeButNothingIsSent) {
  env.selected.reset();
  EXPECT_EQ(Press(kScanA), kClaimed);
  EXPECT_TRUE(env.sent.empty());
  EXPECT_EQ(hid.KeyUsages(), TIntArray{kUsageA});
}

TEST_F(KeyboardForwardingTest, KeypadKeysAreOrdinaryKeysUntilCtrlShift) {
  Press(kScanPad8);
  EXPECT_EQ(env.SentBytes(), std::vector<Bytes>{KeyboardReport(0, {96})});
}

struct StopChordCase {
  const char* name;
  std::int32_t ctrl;
  std::int32_t shift;
  std::int32_t last;
  std::uint8_t modifiers;
};

class StopChordTest : public KeyboardForwardingTest,
                      public ::testing::WithParamInterface<StopChordCase> {};

// The chord's last key is never sent; switching off then releases every key
// at the host instead of leaving it holding Ctrl+Shift.
TEST_P(StopChordTest, EndsDirectControlAndReleasesTheHost) {
  const StopChordCase& c = GetParam();
  EXPECT_EQ(Press(c.ctrl), kClaimed);
  EXPECT_FALSE(control.State().MouseDetached);
  EXPECT_EQ(Press(c.shift), kClaimed);
  EXPECT_TRUE(control.State().MouseDetached);
  EXPECT_EQ(Press(c.last), kClaimed);

  EXPECT_FALSE(env.direct);
  EXPECT_EQ(env.switchOffCount, 1);
  EXPECT_FALSE(control.KeyboardHook()->Active());
  EXPECT_EQ(env.SentBytes(),
            (std::vector<Bytes>{
                KeyboardReport(c.modifiers & (kModCtrlL | kModCtrlR)), KeyboardReport(c.modifiers),
                kAllKeysUp,  // at the switch-off
            }));
  for (const RecordingEnv::Sent& s : env.sent) EXPECT_EQ(s.device, env.deviceA.get());
  EXPECT_EQ(hid.KeyCount(), 0);
  // The hook is gone: the rest of the chord reaches the PC.
  EXPECT_EQ(Release(c.last), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Chords, StopChordTest,
    ::testing::Values(StopChordCase{"LeftCtrlLeftShiftF12", kScanCtrlL, kScanShiftL, kScanF12,
                                    kModCtrlL | kModShiftL},
                      StopChordCase{"LeftCtrlLeftShiftGrave", kScanCtrlL, kScanShiftL, kScanGrave,
                                    kModCtrlL | kModShiftL},
                      StopChordCase{"RightCtrlRightShiftF12", kScanCtrlR, kScanShiftR, kScanF12,
                                    kModCtrlR | kModShiftR}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChordCase {
  TIntArray usages;
  bool ctrlShift;
  bool stop;
};

TEST(KeyChordsTest, CtrlShiftAndStopChord) {
  const ChordCase cases[] = {
      {{}, false, false},
      {{224}, false, false},
      {{224, 225}, true, false},
      {{228, 229}, true, false},
      {{225, 228}, true, false},
      {{224, 226}, false, false},  // Alt is no Shift
      {{224, 225, 69}, true, true},
      {{229, 4, 228, 53}, true, true},
      {{224, 69}, false, false},
      {{225, 53}, false, false},
      {{224, 225, 68}, true, false},  // F11
  };
  for (const ChordCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.usages));
    EXPECT_EQ(HasCtrlShift(c.usages), c.ctrlShift);
    EXPECT_EQ(HasStopChord(c.usages), c.stop);
  }
}

TEST_F(KeyboardForwardingTest, CtrlShiftPad8MovesTheHostPointerUp) {
  Detach();
  EXPECT_EQ(Press(kScanPad8), kClaimed);
  EXPECT_EQ(Release(kScanPad8), kClaimed);
  EXPECT_EQ(env.SentBytes(), (std::vector<Bytes>{
                                 kAllKeysUp,             // every key released first
                                 MouseReport(0, 0, -4),  // Y = -PadStep
                                 MouseReport(0, 0, 0),   // released: no movement
                             }));
}

struct PadKeyCase {
  const char* name;
  std::int32_t scan;
  Bytes onPress;  // the mouse report of the press
};

class PadKeyTest : public KeyboardForwardingTest,
                   public ::testing::WithParamInterface<PadKeyCase> {};

TEST_P(PadKeyTest, PressSendsItsActionAndReleaseUndoesIt) {
  Detach();
  EXPECT_EQ(Press(GetParam().scan), kClaimed);
  EXPECT_EQ(Release(GetParam().scan), kClaimed);
  EXPECT_EQ(env.SentBytes(), (std::vector<Bytes>{kAllKeysUp, GetParam().onPress, kMouseAllUp}));
}

INSTANTIATE_TEST_SUITE_P(
    Keypad, PadKeyTest,
    ::testing::Values(PadKeyCase{"Pad8Up", kScanPad8, MouseReport(0, 0, -4)},
                      PadKeyCase{"Pad2Down", kScanPad2, MouseReport(0, 0, 4)},
                      PadKeyCase{"Pad4Left", kScanPad4, MouseReport(0, -4, 0)},
                      PadKeyCase{"Pad6Right", kScanPad6, MouseReport(0, 4, 0)},
                      PadKeyCase{"PadMinusWheelUp", kScanPadMinus, MouseReport(0, 0, 0, 1)},
                      PadKeyCase{"PadPlusWheelDown", kScanPadPlus, MouseReport(0, 0, 0, -1)},
                      PadKeyCase{"Pad7LeftButton", kScanPad7, MouseReport(0x01)},
                      PadKeyCase{"Pad9RightButton", kScanPad9, MouseReport(0x02)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardForwardingTest, AutoRepeatOfAHeldDirectionMovesOncePerRepeat) {
  Detach();
  Press(kScanPad6);
  Press(kScanPad6);
  Press(kScanPad8);  // diagonal
  EXPECT_EQ(env.SentBytes(),
            (std::vector<Bytes>{kAllKeysUp, MouseReport(0, 4, 0), kAllKeysUp, MouseReport(0, 4, 0),
                                kAllKeysUp, MouseReport(0, 4, -4)}));
}

TEST_F(KeyboardForwardingTest, OppositeDirectionsCancel) {
  Detach();
  Press(kScanPad4);
  Press(kScanPad6);
  EXPECT_EQ(env.SentBytes().back(), MouseReport(0, 0, 0));
}

TEST_F(KeyboardForwardingTest, Pad5DoublesTheStepAndWrapsToTwo) {
  Detach();
  const std::int32_t expected[] = {8, 16, 32, 2, 4};
  for (std::int32_t step : expected) {
    EXPECT_EQ(Press(kScanPad5), kClaimed);
    EXPECT_EQ(control.State().PadStep, step);
    env.sent.clear();
    // Its release has no action: the PC gets it and the host nothing.
    EXPECT_EQ(Release(kScanPad5), kPassedOn);
    EXPECT_TRUE(env.sent.empty());
  }
  Press(kScanPad2);
  EXPECT_EQ(env.SentBytes().back(), MouseReport(0, 0, 4));
}

TEST_F(KeyboardForwardingTest, StepAppliesToTheNextMovement) {
  Detach();
  Press(kScanPad5);  // 8
  Press(kScanPad5);  // 16
  Press(kScanPad4);
  EXPECT_EQ(env.SentBytes().back(), MouseReport(0, -16, 0));
}

TEST_F(KeyboardForwardingTest, KeypadKeyWithoutActionReachesThePc) {
  Detach();
  EXPECT_EQ(Press(kScanPad0), kPassedOn);
  EXPECT_EQ(Release(kScanPad0), kPassedOn);
  EXPECT_EQ(env.SentBytes(), std::vector<Bytes>{kAllKeysUp});
}

TEST_F(KeyboardForwardingTest, KeypadModeOutlastsTheReleaseOfCtrlShift) {
  Detach();
  Press(kScanPad8);
  // The table was emptied: these releases remove nothing.
  Release(kScanCtrlL);
  Release(kScanShiftL);
  EXPECT_TRUE(control.State().MouseDetached);
  env.sent.clear();
  Release(kScanPad8);
  EXPECT_EQ(env.SentBytes(), std::vector<Bytes>{MouseReport(0, 0, 0)});
  // A key outside the block recomputes it.
  Press(kScanA);
  EXPECT_FALSE(control.State().MouseDetached);
}

// The keypad clears the key table, but the operator still holds Ctrl and Shift:
// the chord is recognised from the keys held, and F12 never reaches the host.
TEST_F(KeyboardForwardingTest, StopChordAfterKeypadUseNeedsNoCtrlShiftAgain) {
  Detach();
  Press(kScanPad8);
  Release(kScanPad8);
  env.sent.clear();
  EXPECT_EQ(Press(kScanF12), kClaimed);
  EXPECT_FALSE(env.direct);
  constexpr std::uint8_t kUsageF12 = 69;
  for (const Bytes& report : env.SentBytes()) EXPECT_NE(report, KeyboardReport(0, {kUsageF12}));
}

TEST_F(KeyboardForwardingTest, StopChordAfterCtrlShiftWereLetGoNeedsThemAgain) {
  Detach();
  Release(kScanCtrlL);
  Release(kScanShiftL);
  EXPECT_EQ(Press(kScanF12), kClaimed);
  EXPECT_TRUE(env.direct);
  Release(kScanF12);
  Press(kScanCtrlL);
  Press(kScanShiftL);
  Press(kScanF12);
  EXPECT_FALSE(env.direct);
}

class KeyboardUncheckedTest : public KeyboardForwardingTest {
 protected:
  KeyboardUncheckedTest() { env.keyboard = false; }
};

TEST_F(KeyboardUncheckedTest, KeysReachThePcAndNoKeyboardReportIsSent) {
  EXPECT_EQ(Press(kScanA), kPassedOn);
  EXPECT_EQ(Release(kScanA), kPassedOn);
  EXPECT_TRUE(env.sent.empty());
}

TEST_F(KeyboardUncheckedTest, TheKeypadMouseStillWorks) {
  Press(kScanCtrlL);
  Press(kScanShiftL);
  EXPECT_TRUE(env.sent.empty());
  EXPECT_EQ(Press(kScanPad6), kPassedOn);
  // The keypad press still clears the host's keys before it moves.
  EXPECT_EQ(env.SentBytes(), (std::vector<Bytes>{kAllKeysUp, MouseReport(0, 4, 0)}));
}

TEST_F(KeyboardUncheckedTest, TheStopChordStillWorks) {
  Press(kScanCtrlL);
  Press(kScanShiftL);
  EXPECT_EQ(Press(kScanF12), kPassedOn);
  EXPECT_FALSE(env.direct);
  EXPECT_TRUE(env.sent.empty());  // nothing was driven, so nothing to release
}

}  // namespace
}  // namespace zek::test
