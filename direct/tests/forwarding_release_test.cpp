// No stuck keys on a host: whenever forwarding to a target ends, the target
// that last received reports hears everything released, before the tables
// are cleared. Also the switching on and off of direct control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "direct/tests/direct_test_support.h"

namespace zek::test {
namespace {

constexpr std::uint8_t kModCtrlL = 0x01;
constexpr std::uint8_t kUsageA = 4;
constexpr std::uint8_t kUsageB = 5;
constexpr std::int32_t kUsageShiftL = 225;
constexpr std::uint32_t kT = 500000;

class ReleaseTest : public DirectControlTest {
 protected:
  ReleaseTest() {
    env.mouse = true;
    SwitchOn();
  }

  // The reports sent from index `from` on, with the device and slot they went to.
  struct Delivery {
    const void* device;
    std::int32_t slot;
    Bytes bytes;
    friend bool operator==(const Delivery&, const Delivery&) = default;
    friend void PrintTo(const Delivery& d, std::ostream* os) {
      *os << "{device " << d.device << ", slot " << d.slot << ", "
          << ::testing::PrintToString(d.bytes) << "}";
    }
  };
  std::vector<Delivery> SentFrom(std::size_t from) const {
    std::vector<Delivery> out;
    for (std::size_t i = from; i < env.sent.size(); ++i) {
      out.push_back({env.sent[i].device, env.sent[i].slot, env.sent[i].bytes});
    }
    return out;
  }
  const void* A() const { return env.deviceA.get(); }
  const void* B() const { return env.deviceB.get(); }
};

TEST_F(ReleaseTest, OperatorSwitchOffReleasesHeldKeys) {
  Press(kScanCtrlL);
  Press(kScanA);
  const std::size_t before = env.sent.size();
  env.SwitchDirectOff();
  EXPECT_EQ(SentFrom(before), (std::vector<Delivery>{{A(), 0, kAllKeysUp}}));
  EXPECT_EQ(hid.KeyCount(), 0);
  EXPECT_FALSE(control.KeyboardHook()->Active());
  EXPECT_FALSE(control.MouseHook()->Active());
}

TEST_F(ReleaseTest, ButtonsAreReleasedWhenAMouseReportWasSent) {
  Mouse(kWmLButtonDown, 100, 100, kT);
  Press(kScanA);
  const std::size_t before = env.sent.size();
  env.SwitchDirectOff();
  EXPECT_EQ(SentFrom(before), (std::vector<Delivery>{{A(), 0, kAllKeysUp}, {A(), 0, kMouseAllUp}}));
  EXPECT_EQ(hid.MouseCount(), 0);
}

TEST_F(ReleaseTest, KeypadMouseReportsCount) {
  env.mouse = false;  // the keypad drives the mouse report regardless
  Press(kScanCtrlL);
  Press(kScanShiftL);
  Press(kScanPad7);  // left button down at the host
  const std::size_t before = env.sent.size();
  env.SwitchDirectOff();
  EXPECT_EQ(SentFrom(before), (std::vector<Delivery>{{A(), 0, kAllKeysUp}, {A(), 0, kMouseAllUp}}));
}

TEST_F(ReleaseTest, TouchContactIsLiftedWhereItWas) {
  env.touch = true;
  Mouse(kWmMouseMove, 960, 540, kT);
  Mouse(kWmMouseMove, 960, 540, kT + 30);
  Mouse(kWmLButtonDown, 960, 540, kT + 40);
  const std::size_t before = env.sent.size();
  env.SwitchDirectOff();
  // No pressure, no contact, no switches; X and Y stay at 1920.
  EXPECT_EQ(SentFrom(before),
            (std::vector<Delivery>{{A(), 0, kAllKeysUp}, {A(), 0, TouchReport(0, 0, 1920, 1920)}}));
}

TEST_F(ReleaseTest, NothingIsSentWhenNothingWasForwarded) {
  Press(kScanUnknown);
  Mouse(kWmMouseMove, 10, 10, kT);  // no reference yet: unsent
  env.SwitchDirectOff();
  EXPECT_TRUE(env.sent.empty());
}

TEST_F(ReleaseTest, ReleaseHappensOnceAndTheNextSessionStartsFresh) {
  Press(kScanA);
  env.SwitchDirectOff();
  const std::size_t before = env.sent.size();
  control.EndForwarding();
  control.ClearInputState();
  EXPECT_EQ(env.sent.size(), before);
  // A new session that sends only keys releases only keys.
  SwitchOn();
  Press(kScanB);
  env.SwitchDirectOff();
  EXPECT_EQ(env.SentBytes().back(), kAllKeysUp);
  EXPECT_EQ(env.SentBytes()[env.sent.size() - 2], KeyboardReport(0, {kUsageB}));
}

// Selecting another device: CurSub already names the new node, the switch
// goes off, then the tables are cleared. The old device and slot hear the
// release; the new device hears nothing.
TEST_F(ReleaseTest, SelectingAnotherDeviceReleasesTheOldTarget) {
  Press(kScanCtrlL);
  Mouse(kWmRButtonDown, 100, 100, kT);
  const std::size_t before = env.sent.size();
  env.slot = -1;
  env.SwitchDirectOff();
  control.ClearInputState();
  env.selected = env.deviceB;
  EXPECT_EQ(SentFrom(before), (std::vector<Delivery>{{A(), 0, kAllKeysUp}, {A(), 0, kMouseAllUp}}));
  EXPECT_EQ(hid.KeyCount(), 0);
  EXPECT_EQ(hid.MouseCount(), 0);
  EXPECT_EQ(hid.TouchCount(), 0);
}

TEST_F(ReleaseTest, SlotChangeWhileAKeyIsHeldReleasesTheOldSlot) {
  Press(kScanCtrlL);
  Press(kScanA);
  const std::size_t before = env.sent.size();
  env.slot = 1;
  control.SelectionChanged();
  EXPECT_EQ(SentFrom(before), (std::vector<Delivery>{{A(), 0, kAllKeysUp}}));
  EXPECT_EQ(hid.KeyCount(), 0);
  // Direct control goes on; the new slot starts from nothing held.
  EXPECT_TRUE(env.direct);
  Release(kScanA);  // nothing to remove
  Press(kScanB);
  EXPECT_EQ(SentFrom(before + 1), (std::vector<Delivery>{{A(), 1, KeyboardReport(0, {kUsageB})}}));
}

TEST_F(ReleaseTest, SlotChangeWhileAButtonIsHeldReleasesTheOldSlot) {
  Mouse(kWmLButtonDown, 100, 100, kT);
  const std::size_t before = env.sent.size();
  env.slot = 2;
  control.SelectionChanged();
  EXPECT_EQ(SentFrom(before), (std::vector<Delivery>{{A(), 0, kAllKeysUp}, {A(), 0, kMouseAllUp}}));
  Mouse(kWmLButtonUp, 100, 100, kT + 1);
  EXPECT_EQ(SentFrom(before + 2), (std::vector<Delivery>{{A(), 2, kMouseAllUp}}));
}

TEST_F(ReleaseTest, SlotChangeWithNothingHeldSendsNothingAndForgetsTheOldSlot) {
  Press(kScanA);
  Release(kScanA);
  const std::size_t before = env.sent.size();
  env.slot = 1;
  control.SelectionChanged();
  EXPECT_EQ(env.sent.size(), before);
  Press(kScanB);
  env.SwitchDirectOff();
  // Only the slot driven last is released.
  EXPECT_EQ(SentFrom(before),
            (std::vector<Delivery>{{A(), 1, KeyboardReport(0, {kUsageB})}, {A(), 1, kAllKeysUp}}));
}

TEST_F(ReleaseTest, SelectingTheSameTargetAgainChangesNothing) {
  Press(kScanA);
  const std::size_t before = env.sent.size();
  control.SelectionChanged();
  EXPECT_EQ(env.sent.size(), before);
  EXPECT_EQ(hid.KeyUsages(), TIntArray{kUsageA});
}

TEST_F(ReleaseTest, ClosingTheWindowReleasesBeforeTheHooksGo) {
  Press(kScanCtrlL);
  Mouse(kWmLButtonDown, 100, 100, kT);
  const std::size_t before = env.sent.size();
  control.EndForwarding();
  control.ShutdownHooks();
  EXPECT_EQ(SentFrom(before), (std::vector<Delivery>{{A(), 0, kAllKeysUp}, {A(), 0, kMouseAllUp}}));
  EXPECT_FALSE(control.KeyboardHook()->Active());
  EXPECT_FALSE(control.MouseHook()->Active());
  EXPECT_EQ(system.LiveCount(), 0u);
}

TEST_F(ReleaseTest, ClearInputStateReleasesADrivenTarget) {
  Press(kScanCtrlL);
  const std::size_t before = env.sent.size();
  control.ClearInputState();
  EXPECT_EQ(SentFrom(before), (std::vector<Delivery>{{A(), 0, kAllKeysUp}}));
  EXPECT_EQ(hid.KeyCount(), 0);
}

TEST_F(ReleaseTest, ADeviceThatLeftIsSentNothing) {
  Press(kScanA);
  const std::size_t before = env.sent.size();
  env.selected = env.deviceB;
  env.deviceA.reset();
  control.EndForwarding();
  EXPECT_EQ(env.sent.size(), before);
}

// Left in the tables, a key would be held again at the next switch-on (a
// leftover Ctrl+Shift+F12 even ends it at the first key).
TEST_F(ReleaseTest, WithoutASelectedDeviceTheTablesForgetAllTheSame) {
  env.selected.reset();
  Press(kScanCtrlL);
  Press(kScanShiftL);
  Press(kScanPad8);  // PadUp, and the key table emptied
  Press(kScanA);
  ASSERT_EQ(hid.KeyUsages(), TIntArray{kUsageA});
  control.ClearInputState();
  EXPECT_EQ(hid.KeyCount(), 0);
  EXPECT_FALSE(control.State().PadUp);
  EXPECT_TRUE(env.sent.empty());
}

TEST_F(ReleaseTest, PointerTablesForgetWhateverCbMouseSays) {
  env.touch = true;
  Mouse(kWmMouseMove, 960, 540, kT);
  Mouse(kWmMouseMove, 960, 540, kT + 30);
  Mouse(kWmLButtonDown, 960, 540, kT + 40);
  env.mouse = false;  // the keypad mouse presses buttons without cbMouse
  control.ClearInputState();
  EXPECT_EQ(hid.MouseCount(), 0);
  EXPECT_EQ(hid.TouchCount(), 0);
}

class SwitchTest : public DirectControlTest {};

TEST_F(SwitchTest, SwitchingOnInstallsTheHooksAndResetsThePointerState) {
  env.mouse = true;
  SwitchOn();
  Mouse(kWmLButtonDown, 100, 100, kT);
  Mouse(kWmMouseWheel, 100, 100, kT + 1, WheelData(120));
  Press(kScanCtrlL);
  Press(kScanShiftL);
  Press(kScanPad5);  // PadStep 8
  Press(kScanPad8);  // PadUp held
  env.SwitchDirectOff();
  SwitchOn();
  const TForwardingState& s = control.State();
  EXPECT_EQ(s.LastSendTime, 0u);
  EXPECT_EQ(s.RefX, 0);
  EXPECT_EQ(s.RefY, 0);
  EXPECT_FALSE(s.MouseDetached);
  EXPECT_FALSE(s.PadUp) << "a keypad key held at the end was forgotten with the tables";
  // These carry over.
  EXPECT_EQ(s.WheelSum, 1);
  EXPECT_EQ(s.PadStep, 8);
  EXPECT_TRUE(control.KeyboardHook()->Active());
  EXPECT_TRUE(control.MouseHook()->Active());
  EXPECT_EQ(system.installs.size(), 4u);
}

// Input can enter the tables while the hooks are off only through a path
// that missed the release; switching on never replays it.
TEST_F(SwitchTest, SwitchingOnStartsFromEmptyTables) {
  hid.KeyAdd(kUsageShiftL);
  hid.MouseSet(kUsageButtonLeft, 1);
  hid.TouchSet(kUsageTipSwitch, 1);
  SwitchOn();
  EXPECT_EQ(hid.KeyCount(), 0);
  EXPECT_EQ(hid.MouseCount(), 0);
  EXPECT_EQ(hid.TouchCount(), 0);
  Press(kScanA);
  EXPECT_EQ(env.SentBytes(), (std::vector<Bytes>{KeyboardReport(0, {kUsageA})}));
}

TEST_F(SwitchTest, RefusedKeyboardHookEndsSwitchingOn) {
  system.refusedIds.insert(kHookKeyboardLowLevel);
  env.mouse = true;
  env.direct = true;
  try {
    control.SwitchOn();
    FAIL() << "no error raised";
  } catch (const EHookCreationFailed& error) {
    EXPECT_STREQ(error.what(), "TLowLevelKeyboardHook CREATION FAILED!");
  }
  EXPECT_FALSE(control.KeyboardHook()->Active());
  EXPECT_FALSE(control.MouseHook()->Active());  // a later step
}

TEST_F(SwitchTest, RefusedMouseHookIsReportedAfterTheKeyboardHook) {
  system.refusedIds.insert(kHookMouseLowLevel);
  env.mouse = true;
  env.direct = true;
  EXPECT_THROW(control.SwitchOn(), EHookCreationFailed);
  EXPECT_TRUE(control.KeyboardHook()->Active());
  EXPECT_FALSE(control.MouseHook()->Active());
}

TEST_F(SwitchTest, HookShutdownLooksAtTheKeyboardHookOnly) {
  control.ShutdownHooks();
  EXPECT_TRUE(system.unhooked.empty());
  env.mouse = true;
  SwitchOn();
  control.ShutdownHooks();
  EXPECT_EQ(system.unhooked.size(), 2u);
}

TEST_F(SwitchTest, ModifierReportReachesTheHostBeforeTheRelease) {
  SwitchOn();
  Press(kScanCtrlL);
  env.SwitchDirectOff();
  EXPECT_EQ(env.SentBytes(), (std::vector<Bytes>{KeyboardReport(kModCtrlL), kAllKeysUp}));
}

// The hook watchdog's renewal after a possible loss: the keypad mouse's Ctrl and
// Shift are let go with the rest, so the mouse is attached again; a routine one
// with the hooks in place keeps both.
TEST_F(ReleaseTest, ARenewalAfterAPossibleLossReleasesAndEndsTheKeypadMouse) {
  Press(kScanCtrlL);
  Press(kScanShiftL);
  ASSERT_TRUE(control.State().MouseDetached);
  const std::size_t before = env.sent.size();

  control.RenewHooks(false);
  EXPECT_EQ(env.sent.size(), before) << "routine, both hooks in place";
  EXPECT_TRUE(control.State().MouseDetached);

  control.RenewHooks(true);
  EXPECT_EQ(SentFrom(before), (std::vector<Delivery>{{A(), 0, kAllKeysUp}}));
  EXPECT_EQ(hid.KeyCount(), 0);
  EXPECT_FALSE(control.State().MouseDetached);
  EXPECT_TRUE(control.KeyboardHook()->Active());
  EXPECT_TRUE(control.MouseHook()->Active());
}

TEST_F(ReleaseTest, ARoutineRenewalThatFindsTheMouseHookGoneReleasesToo) {
  Press(kScanA);
  system.Drop(control.MouseHook()->Handle());
  const std::size_t before = env.sent.size();
  control.RenewHooks(false);
  EXPECT_EQ(SentFrom(before), (std::vector<Delivery>{{A(), 0, kAllKeysUp}}));
  EXPECT_EQ(hid.KeyCount(), 0);
}

}  // namespace
}  // namespace zek::test
