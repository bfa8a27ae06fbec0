// Direct control end to end: scripted hook events through the hook system's
// procedures, what each Bluetooth host saw, and which events the PC kept.
#include <gtest/gtest.h>

#include <ostream>

#include "core/senders.h"
#include "direct/input_messages.h"
#include "emulhid/hid_types.h"
#include "protocol/commands.h"
#include "protocol/frame.h"
#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

using Box = RecordingPanelView::Box;

// Scan codes of the keys used (set 1, as the keyboard hook reports them).
constexpr std::uint32_t kScanA = 0x1E;
constexpr std::uint32_t kScanB = 0x30;
constexpr std::uint32_t kScanCtrl = 0x1D;
constexpr std::uint32_t kScanShift = 0x2A;
constexpr std::uint32_t kScanF12 = 0x58;
constexpr std::uint32_t kScanGrave = 0x29;  // the key left of 1
constexpr std::uint32_t kScanPad8 = 0x48;
constexpr std::uint32_t kScanPad5 = 0x4C;
constexpr std::uint32_t kScanPad0 = 0x52;
constexpr std::uint32_t kScanPad7 = 0x47;
constexpr std::uint32_t kScanUnknown = 0x7F;

// Usages and modifier bits as a host reads them.
constexpr std::uint8_t kUsageA = 4;
constexpr std::uint8_t kUsageB = 5;
constexpr std::uint8_t kModLeftCtrl = 0x01;
constexpr std::uint8_t kModLeftShift = 0x02;

constexpr std::intptr_t kSwallowed = 1;
constexpr std::intptr_t kPassedOn = 0;

// Fixture for direct control: one simulated device plugged and served, with its slot 0 picked as
// the only report target. The helpers feed scripted events through the fake hook system and read
// back what each virtual host now holds.
class DirectTest : public PanelSimTest {
 protected:
  // The base SetUp runs first so the panel and fake hooks exist before a device is plugged, served
  // and then given a selected slot.
  void SetUp() override {
    PanelSimTest::SetUp();
    device_ = Plug(1);
    CreateServed();
    Click(SlotNode(0, 0));  // reports go to slot 0 alone
  }

  // Flip toggles the Direct switch, so SwitchOn and SwitchOff make the same call. SwitchOn also
  // asserts that the low-level keyboard hook got installed; a fatal failure here returns only from
  // the helper.
  void SwitchOn() {
    view_.Flip(*panel_, Switch::Direct);
    ASSERT_TRUE(hooks_.Installed(kHookKeyboardLowLevel));
  }
  void SwitchOff() { view_.Flip(*panel_, Switch::Direct); }
  void CheckMouse() { view_.Click(*panel_, CheckBox::Mouse); }
  void CheckTouch() { view_.Click(*panel_, CheckBox::Touch); }

  // The last argument of Key marks a key-up, so Press and Release differ only in that flag.
  std::intptr_t Press(std::uint32_t scan) { return Result(hooks_.Key(scan, false, false)); }
  std::intptr_t Release(std::uint32_t scan) { return Result(hooks_.Key(scan, false, true)); }
  // data is the hook's extra mouse word; it stays 0 unless a test needs wheel deltas or button
  // data.
  std::intptr_t Mouse(std::uint32_t message, std::int32_t x, std::int32_t y, std::uint32_t time,
                      std::uint32_t data = 0) {
    return Result(hooks_.Mouse(message, x, y, time, data));
  }
  // An empty optional means no hook of that kind was installed. The expectation records that, and
  // -1 matches neither kSwallowed nor kPassedOn, so the caller's own check fails as well.
  static std::intptr_t Result(std::optional<std::intptr_t> result) {
    EXPECT_TRUE(result.has_value()) << "no hook installed for the event";
    return result.value_or(-1);
  }

  // Returns the host state by value, so a snapshot taken before more events stays as it was.
  sim::VirtualHostState Host(int slot = 0) const { return device_->Host(slot); }
  const TForwardingState& State() { return panel_->Direct().State(); }

  std::shared_ptr<sim::SimDevice> device_;
};

// The host must see one press and one release however long the key is held.
TEST_F(DirectTest, HoldingAKeyGivesOneKeyDownAndOneReleaseAtTheHost) {
  SwitchOn();
  EXPECT_EQ(Press(kScanA), kSwallowed);
  EXPECT_EQ(Host().keys, (std::set<std::uint8_t>{kUsageA}));
  // Three more key-downs for the same key stand for keyboard auto-repeat; each is still kept from
  // the PC.
  for (int repeat = 0; repeat < 3; ++repeat) EXPECT_EQ(Press(kScanA), kSwallowed);
  EXPECT_EQ(Host().keyboardReports, 1) << "auto-repeat sends nothing";
  EXPECT_EQ(Release(kScanA), kSwallowed);

  const sim::VirtualHostState host = Host();
  // Two reports: A down, then everything up. Slots 1 and 2 get nothing because only slot 0 was
  // selected in SetUp.
  EXPECT_EQ(host.keyboardReports, 2);
  EXPECT_EQ(host.pressed, (std::vector<std::uint8_t>{kUsageA}));
  EXPECT_TRUE(host.keys.empty());
  EXPECT_EQ(Host(1).TotalReports(), 0);
  EXPECT_EQ(Host(2).TotalReports(), 0);
}

// A key with no usage is still kept from the PC, but no report is built for it.
TEST_F(DirectTest, AKeyOutsideTheTableIsSwallowedButNotSent) {
  SwitchOn();
  EXPECT_EQ(Press(kScanUnknown), kSwallowed);
  EXPECT_EQ(Release(kScanUnknown), kSwallowed);
  EXPECT_EQ(Host().TotalReports(), 0);
}

// Parameterized on the scan code that completes the stop chord.
class StopChordTest : public DirectTest, public ::testing::WithParamInterface<std::uint32_t> {};

// The chord's last key is not sent, and ending direct control releases what the
// host holds (rather than leaving it holding Ctrl+Shift).
TEST_P(StopChordTest, CtrlShiftAndTheStopKeyEndDirectControlAndReleaseTheHost) {
  SwitchOn();
  // Ctrl alone does not detach the mouse; it takes Ctrl and Shift together, as the next two checks
  // show.
  Press(kScanCtrl);
  EXPECT_FALSE(State().MouseDetached);
  Press(kScanShift);
  EXPECT_TRUE(State().MouseDetached);
  ASSERT_EQ(Host().modifiers, kModLeftCtrl | kModLeftShift);

  // The stop key itself is swallowed and ends direct control on this very event.
  EXPECT_EQ(Press(GetParam()), kSwallowed);

  EXPECT_FALSE(view_.SwitchOn(Switch::Direct));
  EXPECT_FALSE(hooks_.Installed(kHookKeyboardLowLevel));
  EXPECT_FALSE(view_.hintVisible);
  const sim::VirtualHostState host = Host();
  // Only the two modifier reports and one all-released report went out; the stop key added no
  // report of its own.
  EXPECT_EQ(host.keyboardReports, 3) << "Ctrl, Ctrl+Shift, then all released";
  EXPECT_EQ(host.modifiers, 0);
  EXPECT_TRUE(host.keys.empty());
  EXPECT_TRUE(host.pressed.empty()) << "the stop key never reached the host";
  EXPECT_EQ(host.mouseReports, 0) << "no mouse report was ever sent";
}

// Both F12 and the key left of 1 end direct control.
INSTANTIATE_TEST_SUITE_P(Keys, StopChordTest, ::testing::Values(kScanF12, kScanGrave));

TEST_F(DirectTest, CtrlShiftAndPad8MoveTheHostPointerUpByFour) {
  SwitchOn();
  Press(kScanCtrl);
  Press(kScanShift);
  // Snapshot of the command codes sent so far, so the new frames from Pad 8 can be counted below.
  const std::vector<std::uint8_t> before = Codes(*device_);

  EXPECT_EQ(Press(kScanPad8), kSwallowed);
  sim::VirtualHostState host = Host();
  // Ctrl and Shift are released at the host before the pointer moves, so the host never sees
  // Ctrl+Shift with a mouse move.
  EXPECT_EQ(host.keyboardReports, 3) << "first an empty keyboard report";
  EXPECT_EQ(host.modifiers, 0);
  EXPECT_EQ(host.mouseReports, 1);
  EXPECT_EQ(host.y, -4);
  EXPECT_EQ(host.x, 0);

  EXPECT_EQ(Release(kScanPad8), kSwallowed);
  host = Host();
  EXPECT_EQ(host.mouseReports, 2) << "the release sends Y = 0";
  EXPECT_EQ(host.y, -4);
  // Three new frames: the empty keyboard report, the mouse report on press and the one on release.
  EXPECT_EQ(Codes(*device_).size(), before.size() + 3);
}

// The step starts at 4, the move of the plain Pad 8 test. Each Pad 5 doubles it, and after 32 it
// wraps to 2. Traced: 8, 16, 32, 2, 4, so y goes -8, -24, -56, -58, -62.
TEST_F(DirectTest, Pad5DoublesTheStepUpTo32ThenStartsAgainAt2) {
  SwitchOn();
  Press(kScanCtrl);
  Press(kScanShift);
  std::int64_t y = 0;
  for (const std::int32_t step : {8, 16, 32, 2, 4}) {
    Press(kScanPad5);
    EXPECT_EQ(State().PadStep, step);
    Press(kScanPad8);
    Release(kScanPad8);
    y -= step;
    EXPECT_EQ(Host().y, y) << "Pad 8 moves by the new step " << step;
  }
}

// Pad 0 has no keypad action while detached, so it is handed on. The one extra host report is the
// empty report that lifts Ctrl and Shift.
TEST_F(DirectTest, APadKeyWithoutActionReachesThePcAndTheHostSeesOnlyTheRelease) {
  SwitchOn();
  Press(kScanCtrl);
  Press(kScanShift);
  const int keyboard_reports = Host().keyboardReports;

  EXPECT_EQ(Press(kScanPad0), kPassedOn);
  EXPECT_EQ(Release(kScanPad0), kPassedOn);
  EXPECT_EQ(Host().keyboardReports, keyboard_reports + 1);
  EXPECT_EQ(Host().modifiers, 0);
  EXPECT_EQ(Host().mouseReports, 0);
}

// Pad 7 sets bit 0x01 of the host's buttons while held and clears it on release.
TEST_F(DirectTest, APadButtonKeyClicksTheHostsLeftButton) {
  SwitchOn();
  Press(kScanCtrl);
  Press(kScanShift);
  Press(kScanPad7);
  EXPECT_EQ(Host().buttons, 0x01);
  Release(kScanPad7);
  EXPECT_EQ(Host().buttons, 0x00);
}

// Clicking the Keyboard box unchecks it. Keys are then handed to the PC and none are sent, but the
// hook still watches for Ctrl, Shift and F12 and ends direct control.
TEST_F(DirectTest, WithoutKeyboardEveryKeyReachesThePcAndNothingIsSentYetTheStopChordWorks) {
  view_.Click(*panel_, CheckBox::Keyboard);
  SwitchOn();
  EXPECT_EQ(Press(kScanA), kPassedOn);
  EXPECT_EQ(Release(kScanA), kPassedOn);
  EXPECT_EQ(Press(kScanCtrl), kPassedOn);
  EXPECT_EQ(Press(kScanShift), kPassedOn);
  EXPECT_EQ(Press(kScanF12), kPassedOn);
  EXPECT_FALSE(view_.SwitchOn(Switch::Direct));
  EXPECT_EQ(Host().TotalReports(), 0);
}

// With the keyboard option off, Pad 8 is handed on to the PC as well, yet it still moves the host
// pointer.
TEST_F(DirectTest, WithoutKeyboardTheKeypadMouseStillWorks) {
  view_.Click(*panel_, CheckBox::Keyboard);
  SwitchOn();
  Press(kScanCtrl);
  Press(kScanShift);
  EXPECT_EQ(Press(kScanPad8), kPassedOn);
  EXPECT_EQ(Host().y, -4);
  // The one keyboard report is the empty report that opens a keypad move; Ctrl and Shift
  // themselves were not sent.
  EXPECT_EQ(Host().keyboardReports, 1) << "only the keypad's empty report";
}

// --- Mouse

TEST_F(DirectTest, WithoutMouseAtSwitchOnTheMouseIsNotHooked) {
  // The mouse box starts unchecked, so no mouse hook exists and the fake hook system has nothing
  // to call.
  SwitchOn();
  EXPECT_FALSE(hooks_.Installed(kHookMouseLowLevel));
  EXPECT_FALSE(hooks_.Mouse(kWmLButtonDown, 10, 10, 1000).has_value());
}

// Moves before any click have no reference point, so they are swallowed and dropped. The button
// down and up set one, and the host gets one report for each.
TEST_F(DirectTest, RelativeMovesWaitForAClickThenGoOutAtMostOncePer26Ms) {
  CheckMouse();
  SwitchOn();
  // No reference yet: moves are swallowed, nothing is sent.
  for (std::uint32_t t = 1000; t < 1100; t += 10)
    EXPECT_EQ(Mouse(kWmMouseMove, 7, 9, t), kSwallowed);
  EXPECT_EQ(Host().TotalReports(), 0);

  EXPECT_EQ(Mouse(kWmLButtonDown, 500, 400, 2000), kSwallowed);
  EXPECT_EQ(Host().buttons, 0x01);
  EXPECT_EQ(Mouse(kWmLButtonUp, 500, 400, 2005), kSwallowed);
  EXPECT_EQ(Host().mouseReports, 2);

  // The PC's pointer stays at the reference: each move is 3 right, 2 down.
  for (std::uint32_t t = 2010; t <= 2070; t += 10) {
    EXPECT_EQ(Mouse(kWmMouseMove, 503, 402, t), kSwallowed);
  }
  const sim::VirtualHostState host = Host();
  EXPECT_EQ(host.mouseReports, 4) << "at 2040 (four moves) and at 2070 (three)";
  EXPECT_EQ(host.x, 7 * 3);
  EXPECT_EQ(host.y, 7 * 2);
  EXPECT_EQ(host.buttons, 0);
}

// kNearWrap sits 16 ms below the wrap, so an event time of 4 is 20 ms after it and 14 is 30 ms
// after it. The throttle has to measure elapsed time across the wrap.
TEST_F(DirectTest, EventTimesWrappingAround2To32KeepTheThrottle) {
  CheckMouse();
  SwitchOn();
  constexpr std::uint32_t kNearWrap = 0xFFFFFFF0u;
  Mouse(kWmRButtonDown, 100, 100, kNearWrap);
  Mouse(kWmRButtonUp, 100, 100, kNearWrap);
  const int reports = Host().mouseReports;
  Mouse(kWmMouseMove, 101, 100, kNearWrap + 10);  // 10 ms
  Mouse(kWmMouseMove, 101, 100, 4);               // 20 ms, past the wrap
  // Neither move is 26 ms past the button report yet, so nothing goes out.
  EXPECT_EQ(Host().mouseReports, reports);
  Mouse(kWmMouseMove, 101, 100, 14);  // 30 ms
  EXPECT_EQ(Host().mouseReports, reports + 1);
  // The three one-pixel deltas are summed into the report sent at 30 ms.
  EXPECT_EQ(Host().x, 3);
}

// delta is the raw wheel amount put in the hook data; steps is the wheel value the host should end
// with.
struct WheelCase {
  std::int16_t delta;
  std::int64_t steps;
};

// The row in test names and failure messages.
void PrintTo(const WheelCase& c, std::ostream* os) {
  *os << "delta " << c.delta;
}

// Parameterized on one wheel turn and the single step it must produce.
class WheelTest : public DirectTest, public ::testing::WithParamInterface<WheelCase> {};

// Only the sign of the delta counts: 120 and 360 both give +1.
TEST_P(WheelTest, EachTurnIsOneStepWhateverItsSize) {
  CheckMouse();
  SwitchOn();
  EXPECT_EQ(Mouse(kWmMouseWheel, 50, 50, 1000, FakeHookSystem::WheelData(GetParam().delta)),
            kSwallowed);
  EXPECT_EQ(Host().mouseReports, 1);
  EXPECT_EQ(Host().wheel, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Turns, WheelTest,
                         ::testing::Values(WheelCase{-120, -1}, WheelCase{120, 1},
                                           WheelCase{360, 1}));

// The host's buttons are a bit mask (L 0x01, R 0x02, M 0x04). X-button and horizontal-wheel
// messages leave it as it was, but every row still sends a report.
TEST_F(DirectTest, ButtonsReachTheHostAndTheOtherMessagesAreSwallowedUnchanged) {
  CheckMouse();
  SwitchOn();
  struct Step {
    std::uint32_t message;
    std::uint8_t buttons;  // at the host afterwards
  };
  const Step steps[] = {
      {kWmLButtonDown, 0x01}, {kWmRButtonDown, 0x03}, {kWmMButtonDown, 0x07},
      {kWmXButtonDown, 0x07}, {kWmXButtonUp, 0x07},   {kWmMouseHWheel, 0x07},
      {kWmLButtonUp, 0x06},   {kWmRButtonUp, 0x04},   {kWmMButtonUp, 0x00},
  };
  std::uint32_t t = 5000;
  int reports = 0;
  for (const Step& step : steps) {
    // Events are 5 ms apart and carry the same data word 0x00010000; the swallowed result and the
    // report count hold for each row.
    EXPECT_EQ(Mouse(step.message, 10, 10, t += 5, 0x00010000), kSwallowed) << step.message;
    EXPECT_EQ(Host().buttons, step.buttons) << step.message;
    EXPECT_EQ(Host().mouseReports, ++reports) << "every button event reports";
  }
  // All events are at the same point, and neither the data word nor the horizontal wheel moved X
  // or the wheel.
  EXPECT_EQ(Host().x, 0);
  EXPECT_EQ(Host().wheel, 0);
}

// Once Ctrl and Shift detach the mouse, mouse events are handed to the PC and nothing is sent to
// the host.
TEST_F(DirectTest, WhileTheMouseIsDetachedMouseEventsGoToThePc) {
  CheckMouse();
  SwitchOn();
  Press(kScanCtrl);
  Press(kScanShift);
  EXPECT_EQ(Mouse(kWmLButtonDown, 10, 10, 100), kPassedOn);
  EXPECT_EQ(Mouse(kWmMouseMove, 20, 10, 200), kPassedOn);
  EXPECT_EQ(Host().mouseReports, 0);
}

// Touch mode sends digitizer reports in place of mouse reports. Moves are handed on so the PC
// pointer keeps moving.
TEST_F(DirectTest, TouchModeMapsTheScreenOntoTheDigitizerAndShowsThePosition) {
  CheckMouse();
  CheckTouch();
  SwitchOn();
  // The first move only starts the clock; the PC's pointer keeps moving.
  EXPECT_EQ(Mouse(kWmMouseMove, 960, 540, 100), kPassedOn);
  EXPECT_EQ(Host().touchReports, 0);
  // 30 ms after the first move the first touch report goes out, with the contact present at full
  // pressure.
  EXPECT_EQ(Mouse(kWmMouseMove, 960, 540, 130), kPassedOn);
  sim::VirtualHostState host = Host();
  EXPECT_EQ(host.touchReports, 1);
  EXPECT_EQ(host.touchX, 1920);
  EXPECT_EQ(host.touchY, 1920);
  EXPECT_TRUE(host.touchContact);
  EXPECT_EQ(host.touchPressure, 1023);
  EXPECT_EQ(view_.statusText, "(x:1920, y:1920)");

  // Another 30 ms later; this point maps to the digitizer's origin, and the status text follows.
  Mouse(kWmMouseMove, 400, 0, 160);
  EXPECT_EQ(Host().touchX, 0);
  EXPECT_EQ(Host().touchY, 0);
  EXPECT_EQ(view_.statusText, "(x:0, y:0)");

  // A left-button down sets the tip switch and is kept from the PC; it sends no mouse report.
  EXPECT_EQ(Mouse(kWmLButtonDown, 400, 0, 170), kSwallowed);
  EXPECT_TRUE(Host().touchTip);
  EXPECT_EQ(Host().mouseReports, 0) << "only the touch report goes out";
}

// --- Switching, options and the release of the last target

TEST_F(DirectTest, SwitchingOnShowsTheHintLocksTheOptionsAndStopsTheScript) {
  // A running script must be stopped by switching direct control on. ForgetFrames clears the
  // frames recorded so far, so only the frames from switching on are compared.
  view_.Flip(*panel_, Switch::Script);
  ASSERT_TRUE(device_->ScriptRunning());
  // Preset status text that switching on is expected to clear.
  view_.statusText = "(x:1, y:1)";
  ForgetFrames();

  SwitchOn();
  EXPECT_FALSE(view_.SwitchOn(Switch::Script));
  EXPECT_FALSE(device_->ScriptRunning());
  EXPECT_EQ(Frames(*device_), (std::vector<Bytes>{FrameBytes(kCmdRunScript, {0x00})}));
  EXPECT_TRUE(view_.hintVisible);
  EXPECT_EQ(view_.statusText, "");
  // All three option boxes are locked while direct control is on.
  EXPECT_EQ(view_.checkEnabled, (std::array<bool, 3>{false, false, false}));

  SwitchOff();
  EXPECT_FALSE(view_.hintVisible);
  EXPECT_EQ(view_.checkEnabled, (std::array<bool, 3>{true, true, true}))
      << "cbTouch too, whatever cbMouse says";
  EXPECT_FALSE(hooks_.Installed(kHookKeyboardLowLevel));
}

// The mouse box starts unchecked. The first click checks it and enables Touch; the second unchecks
// it and disables Touch again.
TEST_F(DirectTest, TheTouchOptionFollowsTheMouseOption) {
  CheckMouse();
  EXPECT_TRUE(view_.checkEnabled[RecordingPanelView::Index(CheckBox::Touch)]);
  CheckMouse();
  EXPECT_FALSE(view_.checkEnabled[RecordingPanelView::Index(CheckBox::Touch)]);
}

// Switching off sends one more keyboard report and one more mouse report, releasing A and the left
// button. The panel's HID key table ends empty.
TEST_F(DirectTest, SwitchingOffReleasesHeldKeysAndButtonsAtTheHost) {
  CheckMouse();
  SwitchOn();
  Press(kScanA);
  Mouse(kWmLButtonDown, 10, 10, 100);
  ASSERT_EQ(Host().buttons, 0x01);

  SwitchOff();
  const sim::VirtualHostState host = Host();
  EXPECT_TRUE(host.keys.empty());
  EXPECT_EQ(host.buttons, 0);
  EXPECT_EQ(host.keyboardReports, 2);
  EXPECT_EQ(host.mouseReports, 2);
  EXPECT_EQ(panel_->Hid().KeyCount(), 0);
}

// The touch lift keeps the last coordinates and clears both tip and contact; no mouse report is
// involved.
TEST_F(DirectTest, SwitchingOffInTouchModeLiftsTheContactWhereItWas) {
  CheckMouse();
  CheckTouch();
  SwitchOn();
  Mouse(kWmMouseMove, 960, 540, 100);
  Mouse(kWmMouseMove, 960, 540, 130);
  Mouse(kWmLButtonDown, 960, 540, 140);
  ASSERT_TRUE(Host().touchTip);

  SwitchOff();
  const sim::VirtualHostState host = Host();
  EXPECT_FALSE(host.touchTip);
  EXPECT_FALSE(host.touchContact);
  EXPECT_EQ(host.touchX, 1920);
  EXPECT_EQ(host.mouseReports, 0);
}

// With nothing ever sent, the release on switching off is skipped as well.
TEST_F(DirectTest, SwitchingOffWithNothingSentSendsNothing) {
  SwitchOn();
  SwitchOff();
  EXPECT_EQ(Host().TotalReports(), 0);
}

TEST_F(DirectTest, SelectingAnotherDeviceEndsDirectControlAndReleasesThePreviousHost) {
  const auto second = Plug(2);
  panel_->DeviceChange();
  ASSERT_TRUE(PumpUntilServed());
  // Clears the second device's log so the check below sees only what selecting it sends.
  second->ClearReceivedFrames();
  SwitchOn();
  Press(kScanA);

  // The release goes to the first device's host. The newly chosen device gets only a status query.
  Click(DeviceNode(1));

  EXPECT_FALSE(view_.SwitchOn(Switch::Direct));
  EXPECT_TRUE(Host().keys.empty());
  EXPECT_EQ(Host().keyboardReports, 2);
  EXPECT_EQ(Codes(*second), (std::vector<std::uint8_t>{kCmdQueryStatus}));
  EXPECT_EQ(panel_->Hid().KeyCount(), 0);
}

// A slot change on the same device keeps direct control on. A held key is released at the old slot
// before later keys go to the new one.
TEST_F(DirectTest, AnotherSlotWhileAKeyIsHeldReleasesItAtTheOldSlot) {
  SwitchOn();
  Press(kScanA);
  Click(SlotNode(0, 1));

  EXPECT_TRUE(view_.SwitchOn(Switch::Direct)) << "same device: direct control stays on";
  EXPECT_TRUE(Host(0).keys.empty());
  EXPECT_EQ(Host(0).keyboardReports, 2);
  EXPECT_EQ(Host(1).TotalReports(), 0);

  Press(kScanB);
  EXPECT_EQ(Host(1).keys, (std::set<std::uint8_t>{kUsageB}));
  EXPECT_EQ(Host(0).keyboardReports, 2);
}

// A was already released, so the old slot gets no extra report when the target moves to slot 2.
TEST_F(DirectTest, AnotherSlotWithNothingHeldSendsNothingToTheOldSlot) {
  SwitchOn();
  Press(kScanA);
  Release(kScanA);
  Click(SlotNode(0, 2));
  EXPECT_EQ(Host(0).keyboardReports, 2);
  Press(kScanB);
  EXPECT_EQ(Host(2).pressed, (std::vector<std::uint8_t>{kUsageB}));
}

// With no selected device, key events are still swallowed but reach no host. The count stays at
// the single report from A.
TEST_F(DirectTest, TheSelectedDeviceVanishingLeavesNothingToSendTo) {
  SwitchOn();
  Press(kScanA);
  Unplug(device_);
  panel_->DeviceChange();
  EXPECT_EQ(Engine().CurDevPara(), nullptr);
  EXPECT_EQ(Press(kScanB), kSwallowed);
  EXPECT_EQ(Host().keyboardReports, 1);
}

// The key captured with no device selected is not carried over, so the new host sees B alone.
TEST_F(DirectTest, PickingADeviceWhileNoneIsSelectedForgetsWhatWasCapturedMeanwhile) {
  const auto second = Plug(2);
  panel_->DeviceChange();
  ASSERT_TRUE(PumpUntilServed());
  SwitchOn();
  Unplug(device_);
  panel_->DeviceChange();
  ASSERT_EQ(Engine().CurDevPara(), nullptr);
  Press(kScanA);  // captured, sent nowhere

  Click(DeviceNode(0));
  // With no device selected, direct control is not ended when a device is picked.
  EXPECT_TRUE(view_.SwitchOn(Switch::Direct)) << "no device was selected to end it for";
  Press(kScanB);
  EXPECT_EQ(second->Host(0).pressed, (std::vector<std::uint8_t>{kUsageB}));
  EXPECT_EQ(second->Host(0).keys, (std::set<std::uint8_t>{kUsageB}));
}

// --- Nothing released is held again

// The device that held the selection is pulled out after a key went to it; the
// stop chord then ends direct control with no target to release it at; another
// device becomes the selected one.
enum class NextDevice {
  // The device is attached before the session and picked by a click on empty tree space.
  AttachedClickedOnEmptyTreeSpace,
  // The device is plugged in after the old one left, and is picked while none is selected.
  PluggedInWhileNoneIsSelected,
};

// The row in failure messages.
void PrintTo(NextDevice next, std::ostream* os) {
  *os << (next == NextDevice::AttachedClickedOnEmptyTreeSpace
              ? "attached, chosen by a click on empty tree space"
              : "plugged in while none is selected");
}

class LeftoverChordTest : public DirectTest, public ::testing::WithParamInterface<NextDevice> {};

// The chord goes to no target. The next session must not start with Ctrl or Shift held, or ended
// by a stale chord.
TEST_P(LeftoverChordTest, TheStopChordIsForgottenAndTheNextSessionGetsItsFirstKey) {
  std::shared_ptr<sim::SimDevice> next;
  if (GetParam() == NextDevice::AttachedClickedOnEmptyTreeSpace) {
    next = Plug(2);
    panel_->DeviceChange();
    ASSERT_TRUE(PumpUntilServed());
  }
  SwitchOn();
  Press(kScanA);
  Release(kScanA);
  ASSERT_EQ(Host().pressed, (std::vector<std::uint8_t>{kUsageA}));
  Unplug(device_);
  panel_->DeviceChange();
  ASSERT_EQ(Engine().CurDevPara(), nullptr);

  // With no selected device, the chord still ends direct control.
  Press(kScanCtrl);
  Press(kScanShift);
  Press(kScanF12);
  ASSERT_FALSE(view_.SwitchOn(Switch::Direct));
  // Ctrl, Shift and F12 go up while the hooks are off.

  if (GetParam() == NextDevice::AttachedClickedOnEmptyTreeSpace) {
    // A click on no tree node is how the attached device becomes the selected one in this branch.
    Click(kNoNode);
  } else {
    next = Plug(2);
    panel_->DeviceChange();
    ASSERT_TRUE(PumpUntilServed());
  }
  ASSERT_EQ(Engine().CurDevPara(), EntryOf(*next));

  SwitchOn();
  // The first key of the new session is sent alone, with no leftover modifiers.
  EXPECT_EQ(Press(kScanA), kSwallowed);
  EXPECT_TRUE(view_.SwitchOn(Switch::Direct)) << "no leftover chord ends it";
  const sim::VirtualHostState host = next->Host(0);
  EXPECT_EQ(host.pressed, (std::vector<std::uint8_t>{kUsageA}));
  EXPECT_EQ(host.keys, (std::set<std::uint8_t>{kUsageA}));
  EXPECT_EQ(host.modifiers, 0);
}

INSTANTIATE_TEST_SUITE_P(Selections, LeftoverChordTest,
                         ::testing::Values(NextDevice::AttachedClickedOnEmptyTreeSpace,
                                           NextDevice::PluggedInWhileNoneIsSelected));

// How direct control ends while the keypad holds the host's left button.
enum class Ending { SwitchClicked, StopChord };

// The row in failure messages.
void PrintTo(Ending ending, std::ostream* os) {
  *os << (ending == Ending::SwitchClicked ? "switch clicked" : "stop chord");
}

// Parameterized on how the session ends while Pad 7 holds the left button.
class KeypadButtonLeftoverTest : public DirectTest, public ::testing::WithParamInterface<Ending> {};

// Without cbMouse the pointer tables were never cleared: the button pressed by
// Pad 7 came back with the next keypad report, and stayed down.
TEST_P(KeypadButtonLeftoverTest, TheButtonReleasedAtTheEndIsNotPressedAgain) {
  // This needs the mouse option off, the setting in which the keypad drives the pointer tables
  // alone.
  ASSERT_FALSE(view_.Checked(CheckBox::Mouse));
  SwitchOn();
  Press(kScanCtrl);
  Press(kScanShift);
  Press(kScanPad7);
  ASSERT_EQ(Host().buttons, 0x01);
  if (GetParam() == Ending::SwitchClicked) {
    SwitchOff();
  } else {
    // Pad 7 emptied the key table: the chord needs Ctrl and Shift again.
    Press(kScanCtrl);
    Press(kScanShift);
    Press(kScanF12);
  }
  // Either way of ending must turn direct control off and release the button at the host.
  ASSERT_FALSE(view_.SwitchOn(Switch::Direct));
  ASSERT_EQ(Host().buttons, 0x00) << "the release was sent";
  // Pad 7 goes up while the hooks are off.

  SwitchOn();
  Press(kScanCtrl);
  Press(kScanShift);
  EXPECT_EQ(Press(kScanPad8), kSwallowed);
  // Report ID 2, no button, X 0, Y -4, wheel 0.
  EXPECT_EQ(Frames(*device_).back(),
            FrameBytes(HidDataCommandByte(0), {kReportIdMouse, 0x00, 0x00, 0xFC, 0x00}));
  // The next keypad move must not press the button again.
  EXPECT_EQ(Host().buttons, 0x00);
  EXPECT_EQ(Host().y, -4);
}

INSTANTIATE_TEST_SUITE_P(Endings, KeypadButtonLeftoverTest,
                         ::testing::Values(Ending::SwitchClicked, Ending::StopChord));

// Shift reaches the first host, then its device leaves. The session ends and a new device is
// picked; the new host must see A with no modifiers.
TEST_F(DirectTest, AModifierHeldWhenItsDeviceLeftIsNotHeldAtTheNextDevice) {
  SwitchOn();
  Press(kScanShift);
  ASSERT_EQ(Host().modifiers, kModLeftShift);
  Unplug(device_);
  panel_->DeviceChange();
  SwitchOff();  // Shift still held; it goes up with the hooks off
  const auto next = Plug(2);
  panel_->DeviceChange();
  ASSERT_TRUE(PumpUntilServed());
  ASSERT_EQ(Engine().CurDevPara(), EntryOf(*next));

  SwitchOn();
  Press(kScanA);
  EXPECT_EQ(next->Host(0).modifiers, 0);
  EXPECT_EQ(next->Host(0).keys, (std::set<std::uint8_t>{kUsageA}));
  Release(kScanA);
  EXPECT_EQ(next->Host(0).modifiers, 0);
  EXPECT_TRUE(next->Host(0).keys.empty());
}

// --- The hooks as the panel drives them

TEST_F(DirectTest, ARefusedHookEndsTheClickWithTheCreationError) {
  // The keyboard hook is refused. The click then shows one error box, the hook stays inactive and
  // the later switch-on steps do not run, so the hint stays hidden and the options stay enabled.
  hooks_.refused = {kHookKeyboardLowLevel};
  view_.Flip(*panel_, Switch::Direct);
  EXPECT_EQ(view_.boxes,
            (std::vector<Box>{{"ZEK", "TLowLevelKeyboardHook CREATION FAILED!", BoxIcon::Error}}));
  EXPECT_FALSE(panel_->Direct().KeyboardHook()->Active());
  EXPECT_FALSE(view_.hintVisible) << "the steps after the failed one did not run";
  EXPECT_TRUE(view_.checkEnabled[RecordingPanelView::Index(CheckBox::Keyboard)]);
}

// SetActive installs only on a change to active and unhooks only on a change to inactive, so one
// install and one unhook result.
TEST_F(DirectTest, ActivatingTwiceInstallsOnceAndDeactivatingAnInactiveHookDoesNothing) {
  THook& hook = *panel_->Direct().KeyboardHook();
  hook.SetActive(true);
  hook.SetActive(true);
  EXPECT_EQ(hooks_.installs, 1);
  hook.SetActive(false);
  hook.SetActive(false);
  EXPECT_EQ(hooks_.unhooked, (std::vector<int>{kHookKeyboardLowLevel}));
}

TEST_F(DirectTest, AnEventLeftAtZeroTravelsOnAndAClaimedOneDoesNot) {
  SwitchOn();
  EXPECT_EQ(Press(kScanA), kSwallowed);
  EXPECT_EQ(hooks_.nextHookCalls, 0);
  view_.checked[RecordingPanelView::Index(CheckBox::Keyboard)] = false;
  EXPECT_EQ(Press(kScanB), kPassedOn);
  EXPECT_EQ(hooks_.nextHookCalls, 1);
}

// With no pre-execute callback, nothing can claim the event. It is passed on and no report is
// built.
TEST_F(DirectTest, WithoutPreExecuteCallbackEveryEventTravelsOn) {
  SwitchOn();
  panel_->Direct().KeyboardHook()->SetOnPreExecute(nullptr);
  EXPECT_EQ(Press(kScanA), kPassedOn);
  EXPECT_EQ(hooks_.nextHookCalls, 1);
  EXPECT_EQ(Host().TotalReports(), 0);
}

// Destroying the panel unhooks both active hooks: the keyboard one and the mouse one installed
// because the mouse box was checked.
TEST_F(DirectTest, FreeingThePanelRemovesActiveHooks) {
  CheckMouse();
  SwitchOn();
  panel_.reset();
  EXPECT_EQ(hooks_.unhooked.size(), 2u);
  EXPECT_FALSE(hooks_.Installed(kHookKeyboardLowLevel));
  EXPECT_FALSE(hooks_.Installed(kHookMouseLowLevel));
}

}  // namespace
}  // namespace zek::uitest
