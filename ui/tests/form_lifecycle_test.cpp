// The window's creation and close: what each step leaves behind, and the order of
// the close.
#include <gtest/gtest.h>

#include "common/texts.h"
#include "protocol/frame.h"
#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

class FormLifecycleTest : public PanelSimTest {};

TEST_F(FormLifecycleTest, CreationLeavesTheWindowInItsStartState) {
  Create();
  EXPECT_EQ(view_.outerSize.width, 800);
  EXPECT_EQ(view_.outerSize.height, 600);
  for (std::size_t i = 0; i < view_.mediaKeyCaptions.size(); ++i) {
    EXPECT_EQ(view_.mediaKeyCaptions[i], texts::kMediaKeyCaptions[i]);
  }
  EXPECT_FALSE(view_.downloadEnabled);
  EXPECT_FALSE(view_.SwitchOn(Switch::Script));
  EXPECT_FALSE(view_.SwitchOn(Switch::Direct));
  EXPECT_TRUE(view_.Checked(CheckBox::Keyboard));
  EXPECT_FALSE(view_.Checked(CheckBox::Mouse));
  EXPECT_FALSE(view_.Checked(CheckBox::Touch));
  EXPECT_TRUE(view_.checkEnabled[RecordingPanelView::Index(CheckBox::Keyboard)]);
  EXPECT_TRUE(view_.checkEnabled[RecordingPanelView::Index(CheckBox::Mouse)]);
  EXPECT_FALSE(view_.checkEnabled[RecordingPanelView::Index(CheckBox::Touch)]);
  EXPECT_FALSE(view_.hintVisible);
  EXPECT_EQ(view_.loopCountText, "循环次数：0");
  // The hooks exist, inactive.
  ASSERT_NE(panel_->Direct().KeyboardHook(), nullptr);
  ASSERT_NE(panel_->Direct().MouseHook(), nullptr);
  EXPECT_FALSE(panel_->Direct().KeyboardHook()->Active());
  EXPECT_EQ(hooks_.installs, 0);
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(FormLifecycleTest, StartWithTwoDevicesGivesTwoNodesAndOneAuthQueryEach) {
  const auto first = Plug(1);
  const auto second = Plug(2);
  Create();

  ASSERT_EQ(view_.Roots().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& identity = devices_[i]->Identity();
    EXPECT_EQ(
        view_.Texts(DeviceNode(i)),
        (std::vector<std::string>{identity.product + "-" + identity.serialNumber, "0", "1", "2"}));
  }
  EXPECT_EQ(view_.selected, DeviceNode(0));
  EXPECT_EQ(Engine().CurDevPara(), EntryOf(*first));
  EXPECT_EQ(Engine().CurSub(), -1);
  // Only the question that can admit them, once each, before any answer is applied.
  EXPECT_EQ(Codes(*first), (std::vector<std::uint8_t>{kCmdQueryAuth}));
  EXPECT_EQ(Codes(*second), (std::vector<std::uint8_t>{kCmdQueryAuth}));
  EXPECT_TRUE(timer_.Enabled());

  ASSERT_TRUE(PumpUntilServed());
  EXPECT_EQ(view_.Texts(DeviceNode(0))[0], "SIM-1");
  EXPECT_EQ(view_.Texts(DeviceNode(1))[0], "SIM-2");
}

TEST_F(FormLifecycleTest, StartWithoutDeviceLeavesTheTreeEmptyAndTheTimerStopsAtItsFirstTick) {
  Create();
  EXPECT_TRUE(view_.Roots().empty());
  EXPECT_EQ(Engine().CurDevPara(), nullptr);
  EXPECT_TRUE(timer_.Enabled());
  panel_->TimerTick();
  EXPECT_FALSE(timer_.Enabled());
}

TEST_F(FormLifecycleTest, EveryTickAsksEachServedDeviceForItsStatusInTableOrder) {
  const auto first = Plug(1);
  const auto refused = Plug(2, {.auth = sim::AuthFault::Counterfeit});
  const auto second = Plug(3);
  Create();
  devices_ = {first, second};  // the refused one is never served
  ASSERT_TRUE(PumpUntilServed());
  ASSERT_TRUE(PumpUntil([&] { return !EntryOf(*refused)->thread; }));
  ForgetFrames();
  refused->ClearReceivedFrames();

  panel_->TimerTick();
  EXPECT_EQ(Codes(*first), (std::vector<std::uint8_t>{kCmdQueryStatus}));
  EXPECT_EQ(Codes(*second), (std::vector<std::uint8_t>{kCmdQueryStatus}));
  EXPECT_TRUE(Codes(*refused).empty());
}

// The close, in order: what the host holds is released, the devices are shut
// down, the hooks removed, the timer stopped. Each step is watched as the next
// one happens.
TEST_F(FormLifecycleTest, CloseReleasesTheHostThenStopsDevicesThenHooksThenTimer) {
  const auto device = Plug(1);
  CreateServed();
  Click(SlotNode(0, 0));
  view_.Click(*panel_, CheckBox::Mouse);
  view_.Flip(*panel_, Switch::Direct);
  ASSERT_TRUE(hooks_.Installed(kHookKeyboardLowLevel));
  ASSERT_TRUE(hooks_.Installed(kHookMouseLowLevel));
  constexpr std::uint32_t kScanA = 0x1E;
  hooks_.Key(kScanA, false, false);
  ASSERT_EQ(device->Host(0).keys, (std::set<std::uint8_t>{4}));

  std::vector<std::string> steps;
  hooks_.onUnhook = [&](int id) {
    bool all_stopped = true;
    for (const auto& entry : Engine().DevParaList()) all_stopped &= entry->thread == nullptr;
    steps.push_back("unhook " + std::to_string(id) +
                    (all_stopped ? " after stop" : " before stop"));
  };
  timer_.onSwitch = [&](bool on) {
    steps.push_back(std::string("timer ") + (on ? "on" : "off") +
                    (hooks_.Installed(kHookKeyboardLowLevel) ? " hooked" : " unhooked"));
  };

  panel_->FormClose();

  EXPECT_TRUE(device->Host(0).keys.empty()) << "the host was told the key is up";
  EXPECT_EQ(device->Host(0).keyboardReports, 2);
  EXPECT_EQ(steps, (std::vector<std::string>{"unhook 13 after stop", "unhook 14 after stop",
                                             "timer off unhooked"}));
  EXPECT_EQ(EntryOf(*device)->thread, nullptr);
}

TEST_F(FormLifecycleTest, NoStatusQueryAfterTheClose) {
  const auto device = Plug(1);
  CreateServed();
  panel_->FormClose();
  EXPECT_FALSE(timer_.Enabled());
  ForgetFrames();

  panel_->TimerTick();  // a tick already queued when the window closed
  panel_->DeviceChange();
  EXPECT_TRUE(Frames(*device).empty());
  EXPECT_EQ(Engine().Count(), 1);
  EXPECT_EQ(EntryOf(*device)->thread, nullptr) << "no reader starts again";
}

TEST_F(FormLifecycleTest, CloseWithoutDirectControlLeavesTheHooksAlone) {
  const auto device = Plug(1);
  CreateServed();
  panel_->FormClose();
  EXPECT_TRUE(hooks_.unhooked.empty());
  EXPECT_EQ(device->Host(0).TotalReports(), 0);
}

}  // namespace
}  // namespace zek::uitest
