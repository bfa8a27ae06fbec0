// The device tree: texts and pictures from the devices' messages, the selection
// by clicks, the device menu, and the tree's side of start-up and hot-plug.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "core/queued_ui_dispatcher.h"
#include "core/senders.h"
#include "protocol/frame.h"
#include "protocol/messages.h"
#include "ui/device_tree.h"
#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

using Images = std::vector<std::pair<int, int>>;

// (normal, selected) picture of a served device node.
constexpr std::pair<int, int> kServedDevice{1, 2};
constexpr std::pair<int, int> kStoppedDevice{0, 0};
constexpr std::pair<int, int> kIdleSlot{3, 4};
constexpr std::pair<int, int> kConnectedSlot{5, 6};
constexpr std::pair<int, int> kConnectedSlotOfSelectedDevice{6, 6};
constexpr std::pair<int, int> kMissingSlot{7, 8};
constexpr std::pair<int, int> kStoppedSlot{7, 7};

class DeviceTreeTest : public PanelSimTest {
 protected:
  // MsgStatus with two slots: payload 0 run state, 1 unused, 2-3 loop count,
  // then per slot its link bits, RSSI byte and two unused bytes.
  static THIDbuffer TwoSlotStatus() {
    return DeviceMessage(kMsgStatus, {0x00, 0x00, 0x00, 0x00,    // not running, loop 0
                                      0x03, 0xC4, 0x00, 0x00,    // slot 0: up+secured, -60
                                      0x00, 0x00, 0x00, 0x00});  // slot 1: idle
  }
};

TEST_F(DeviceTreeTest, StatusWithTwoSlotsGivesTextsAndPicturesPerSlot) {
  const auto device = Plug(1);
  CreateServed();
  Deliver(*device, TwoSlotStatus());

  EXPECT_EQ(view_.Texts(DeviceNode(0)),
            (std::vector<std::string>{"SIM-1", "已连接  RSSI: -60dB", "空闲", "禁用"}));
  ASSERT_EQ(view_.selected, DeviceNode(0));
  EXPECT_EQ(view_.Images(DeviceNode(0)),
            (Images{kServedDevice, kConnectedSlotOfSelectedDevice, kIdleSlot, kMissingSlot}));

  // The slot node selected itself: its orange picture is the selected one.
  Click(SlotNode(0, 0));
  EXPECT_EQ(view_.Images(DeviceNode(0)),
            (Images{kServedDevice, kConnectedSlot, kIdleSlot, kMissingSlot}));
  // Back on the device node: the connected slot turns orange again.
  Click(DeviceNode(0));
  EXPECT_EQ(view_.Images(DeviceNode(0))[1], kConnectedSlotOfSelectedDevice);
}

// The script box, opened by a device message, runs a message loop of its own: the
// status queued behind that message is applied while the box is still open.
TEST_F(DeviceTreeTest, AStatusQueuedBehindTheScriptBoxIsAppliedWhileTheBoxIsOpen) {
  constexpr std::chrono::seconds kPatience{5};
  const auto device = Plug(1);
  CreateServed();
  // Idle, as the window's loop is between messages: nothing queued, no wake-up
  // outstanding or waiting to be taken.
  while (loop_.RunPending() > 0) {
  }
  loop_.WaitForWake(std::chrono::seconds{0});

  const std::vector<std::string> status_texts{"SIM-1", "已连接  RSSI: -60dB", "空闲", "禁用"};
  ASSERT_NE(view_.Texts(DeviceNode(0)), status_texts);
  std::vector<std::string> texts_while_open;
  view_.whileBoxOpen = [&](const RecordingPanelView::Box&) {
    // Like a modal box's loop, it runs posted tasks only when woken.
    while (view_.Texts(DeviceNode(0)) != status_texts && loop_.WaitForWake(kPatience)) {
      loop_.RunPending();
    }
    texts_while_open = view_.Texts(DeviceNode(0));
  };
  const std::shared_ptr<QueuedUiDispatcher>& reports = loop_.Dispatcher();
  reports->Post([&] { Deliver(*device, DeviceMessage(kMsgScriptWritten, {0x0C, 0x00})); });
  reports->Post([&] { Deliver(*device, TwoSlotStatus()); });
  // The window's loop takes the posts' wake-up and drains.
  ASSERT_TRUE(loop_.WaitForWake(kPatience));
  loop_.RunPending();

  ASSERT_EQ(view_.boxes.size(), 1u);
  EXPECT_EQ(texts_while_open, status_texts);
}

TEST_F(DeviceTreeTest, ConnectingSlotShowsItsSignalOnlyWhenThereIsOne) {
  const auto device = Plug(1);
  CreateServed();
  device->SetSlot(0, {sim::SlotLink::Connecting, 0});
  device->SetSlot(1, {sim::SlotLink::Connecting, -80});
  device->SetSlot(2, {sim::SlotLink::Connected, 0});
  panel_->TimerTick();
  ASSERT_TRUE(PumpUntil([&] { return view_.Texts(DeviceNode(0))[1] != "空闲"; }));
  EXPECT_EQ(view_.Texts(DeviceNode(0)),
            (std::vector<std::string>{"SIM-1", "正在连接", "正在连接  RSSI: -80dB", "已连接"}));
  // A slot still connecting counts as connected for its picture.
  EXPECT_EQ(view_.Images(DeviceNode(0)),
            (Images{kServedDevice, kConnectedSlotOfSelectedDevice, kConnectedSlotOfSelectedDevice,
                    kConnectedSlotOfSelectedDevice}));
}

struct NameCase {
  const char* name;
  std::string bleName;
  bool defaultName;  // shown as "ZEK-" + serial number
};

// The row in test names and failure messages.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class DeviceNodeNameTest : public DeviceTreeTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DeviceNodeNameTest, OnlyTheExactDefaultNameShowsTheSerialNumber) {
  const auto device = Plug(1);
  CreateServed();
  sim::SimSettings settings = device->Settings();
  settings.bleName = GetParam().bleName;
  device->SetSettings(settings);
  CmdQueryConfig(EntryOf(*device).get());
  ASSERT_TRUE(PumpUntil([&] { return EntryOf(*device)->bleName == GetParam().bleName; }));
  EXPECT_EQ(view_.Texts(DeviceNode(0))[0],
            GetParam().defaultName ? "ZEK-" + device->Identity().serialNumber : GetParam().bleName);
}

INSTANTIATE_TEST_SUITE_P(Names, DeviceNodeNameTest,
                         ::testing::Values(NameCase{"Default", "ZEK", true},
                                           NameCase{"OtherCase", "zek", false},
                                           NameCase{"Longer", "ZEK-1", false},
                                           NameCase{"Empty", "", false},
                                           NameCase{"Cjk", "蓝牙键盘", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceTreeTest, ClickOnASlotOfAnotherDeviceSelectsItAsksItsStatusAndEndsDirectControl) {
  const auto first = Plug(1);
  const auto second = Plug(2);
  CreateServed();
  view_.Flip(*panel_, Switch::Direct);
  ASSERT_TRUE(hooks_.Installed(kHookKeyboardLowLevel));

  Click(SlotNode(1, 2));

  EXPECT_EQ(Engine().CurDevPara(), EntryOf(*second));
  EXPECT_EQ(Engine().CurSub(), 2);
  EXPECT_EQ(view_.selected, SlotNode(1, 2));
  EXPECT_EQ(Codes(*second), (std::vector<std::uint8_t>{kCmdQueryStatus}));
  EXPECT_TRUE(Codes(*first).empty());
  EXPECT_FALSE(view_.SwitchOn(Switch::Direct));
  EXPECT_FALSE(hooks_.Installed(kHookKeyboardLowLevel));
  EXPECT_FALSE(view_.hintVisible);
  EXPECT_TRUE(view_.checkEnabled[RecordingPanelView::Index(CheckBox::Keyboard)]);
}

TEST_F(DeviceTreeTest, ClickOnTheSelectedDeviceOrItsSlotsAsksNothing) {
  const auto device = Plug(1);
  CreateServed();
  Click(SlotNode(0, 1));
  EXPECT_EQ(Engine().CurSub(), 1);
  Click(DeviceNode(0));
  EXPECT_EQ(Engine().CurSub(), -1);
  Click(DeviceNode(0), MouseButton::Middle);
  EXPECT_TRUE(Frames(*device).empty());
  EXPECT_EQ(Engine().CurDevPara(), EntryOf(*device));
}

TEST_F(DeviceTreeTest, SelectingADeviceBringsItsRunStateAndLoopCountToTheScriptPage) {
  const auto first = Plug(1);
  const auto second = Plug(2);
  second->SetScriptState(true, 7);
  CreateServed();
  ASSERT_FALSE(view_.SwitchOn(Switch::Script));

  Click(DeviceNode(1));
  ASSERT_TRUE(PumpUntil([&] { return view_.loopCountText == "循环次数：7"; }));
  EXPECT_TRUE(view_.SwitchOn(Switch::Script));
  // The switch follows the device: its click handler ran and echoed nothing.
  EXPECT_EQ(Codes(*second), (std::vector<std::uint8_t>{kCmdQueryStatus}));
  EXPECT_TRUE(EntryOf(*second)->isRunScript);
}

TEST_F(DeviceTreeTest, RightClickOnADeviceOpensTheMenuWithTheAutoRunMark) {
  const auto device = Plug(1);
  sim::SimSettings settings = device->Settings();
  settings.autoScript = true;
  device->SetSettings(settings);
  CreateServed();
  ASSERT_TRUE(EntryOf(*device)->autoScript);

  Click(DeviceNode(0), MouseButton::Right, {412, 300});
  ASSERT_EQ(view_.popups.size(), 1u);
  EXPECT_TRUE(view_.popups[0].autoScriptChecked);
  EXPECT_EQ(view_.popups[0].at.x, 412);
  EXPECT_EQ(view_.popups[0].at.y, 300);
  EXPECT_EQ(Engine().CurSub(), -1);
}

// The menu is modal while hot-plug goes on: its entry acts only on the device it
// was opened for.
TEST_F(DeviceTreeTest, AMenuEntryChosenAfterItsDeviceLeftActsOnNoOtherDevice) {
  const auto first = Plug(1);
  CreateServed();
  std::shared_ptr<sim::SimDevice> newcomer;
  view_.whilePopupOpen = [&] {
    Unplug(first);
    newcomer = Plug(2);
    panel_->DeviceChange();
    ASSERT_TRUE(PumpUntilServed());
  };
  view_.popupAnswers.push_back(PopupItem::Reset);
  Click(DeviceNode(0), MouseButton::Right);
  ASSERT_EQ(Engine().CurDevPara(), EntryOf(*newcomer));
  EXPECT_EQ(newcomer->ResetCount(), 0);
  EXPECT_EQ(first->ResetCount(), 0);
}

TEST_F(DeviceTreeTest, RightClickOnASlotSelectsTheSlotAndOpensNoMenu) {
  Plug(1);
  CreateServed();
  Click(SlotNode(0, 1), MouseButton::Right);
  EXPECT_TRUE(view_.popups.empty());
  EXPECT_EQ(Engine().CurSub(), 1);
  EXPECT_EQ(view_.selected, SlotNode(0, 1));
}

TEST_F(DeviceTreeTest, ClickOnEmptySpaceSelectsTheFirstDeviceAndKeepsTheSlot) {
  const auto first = Plug(1);
  const auto second = Plug(2);
  CreateServed();
  Click(SlotNode(1, 2));
  ASSERT_EQ(Engine().CurDevPara(), EntryOf(*second));
  ForgetFrames();

  Click(kNoNode);
  EXPECT_EQ(view_.selected, DeviceNode(0));
  EXPECT_EQ(Engine().CurDevPara(), EntryOf(*first));
  EXPECT_EQ(Engine().CurSub(), 2);
  EXPECT_TRUE(Codes(*first).empty());
}

TEST_F(DeviceTreeTest, ClickOnEmptySpaceOfAnEmptyTreeSelectsNothing) {
  CreateServed();
  Click(kNoNode);
  EXPECT_EQ(Engine().CurDevPara(), nullptr);
  EXPECT_EQ(view_.selected, kNoNode);
}

TEST_F(DeviceTreeTest, ARefusedDeviceShowsTheStoppedPicturesWhateverItsLastStatusSaid) {
  const auto device = Plug(1);
  device->SetSlot(0, {sim::SlotLink::Connected, -50});
  CreateServed();
  const std::vector<std::string> texts = view_.Texts(DeviceNode(0));
  ASSERT_EQ(texts[1], "已连接  RSSI: -50dB");

  // A later answer that fails the check refuses it.
  device->SetFaults({.auth = sim::AuthFault::Counterfeit});
  CmdQueryAuth(EntryOf(*device).get());
  ASSERT_TRUE(PumpUntil([&] { return EntryOf(*device)->thread == nullptr; }));
  Click(DeviceNode(0));

  EXPECT_EQ(view_.Images(DeviceNode(0)),
            (Images{kStoppedDevice, kStoppedSlot, kStoppedSlot, kStoppedSlot}));
  EXPECT_EQ(view_.Texts(DeviceNode(0)), texts) << "it keeps its last texts";
}

TEST_F(DeviceTreeTest, ADeviceRefusedAtStartShowsTheStoppedPictures) {
  const auto device = Plug(1, {.auth = sim::AuthFault::Counterfeit});
  Create();
  ASSERT_TRUE(PumpUntil([&] { return EntryOf(*device)->thread == nullptr; }));
  Click(kNoNode);
  EXPECT_EQ(view_.Images(DeviceNode(0)),
            (Images{kStoppedDevice, kStoppedSlot, kStoppedSlot, kStoppedSlot}));
}

// --- Hot-plug, as the tree shows it

TEST_F(DeviceTreeTest, ANotificationWithoutChangeTouchesNothing) {
  const auto device = Plug(1);
  CreateServed();
  const auto nodes = view_.nodes;
  const int writes = view_.treeWrites;
  panel_->DeviceChange();
  EXPECT_TRUE(Frames(*device).empty());
  EXPECT_EQ(view_.treeWrites, writes);
  EXPECT_EQ(view_.nodes.size(), nodes.size());
  EXPECT_EQ(view_.Texts(DeviceNode(0))[0], "SIM-1");
}

TEST_F(DeviceTreeTest, PullingOutTheFirstOfThreeKeepsTheOthersNodesAndSelection) {
  const auto a = Plug(1);
  const auto b = Plug(2);
  const auto c = Plug(3);
  CreateServed();
  Deliver(*b, TwoSlotStatus());
  Click(SlotNode(2, 1));
  ASSERT_TRUE(PumpUntil([&] { return !c->ReceivedFrames().empty(); }));
  const NodeId b_node = DeviceNode(1);
  const NodeId c_node = DeviceNode(2);
  const auto b_texts = view_.Texts(b_node);
  const auto b_images = view_.Images(b_node);
  const auto c_texts = view_.Texts(c_node);
  const auto b_entry = EntryOf(*b);
  ForgetFrames();

  Unplug(a);
  panel_->DeviceChange();

  EXPECT_EQ(view_.Roots(), (std::vector<NodeId>{b_node, c_node}));
  EXPECT_EQ(view_.nodes.size(), 8u) << "A's node and its slot nodes are gone";
  EXPECT_EQ(view_.Texts(b_node), b_texts);
  EXPECT_EQ(view_.Images(b_node), b_images);
  EXPECT_EQ(view_.Texts(c_node), c_texts);
  EXPECT_EQ(Engine().EntryAt(0), b_entry);
  EXPECT_EQ(Engine().CurDevPara(), EntryOf(*c));
  EXPECT_EQ(view_.selected, SlotNode(1, 1));
  EXPECT_TRUE(Frames(*b).empty());
  EXPECT_TRUE(Frames(*c).empty());
}

TEST_F(DeviceTreeTest, PullingOutTheSelectedDeviceLeavesNoneSelected) {
  const auto a = Plug(1);
  Plug(2);
  CreateServed();
  Unplug(a);
  panel_->DeviceChange();
  EXPECT_EQ(Engine().CurDevPara(), nullptr);
  EXPECT_EQ(view_.Roots().size(), 1u);
  EXPECT_EQ(view_.selected, kNoNode);
}

TEST_F(DeviceTreeTest, PullingOutTheOnlyDeviceEmptiesTheTreeAndTheNextTickStopsTheTimer) {
  const auto device = Plug(1);
  CreateServed();
  Unplug(device);
  panel_->DeviceChange();
  EXPECT_TRUE(view_.Roots().empty());
  EXPECT_TRUE(view_.nodes.empty());
  EXPECT_EQ(Engine().CurDevPara(), nullptr);
  EXPECT_TRUE(timer_.Enabled());
  panel_->TimerTick();
  EXPECT_FALSE(timer_.Enabled());
}

TEST_F(DeviceTreeTest, ADevicePluggedInWhileNoneIsAttachedBecomesTheSelectedOne) {
  Create();
  panel_->TimerTick();
  ASSERT_FALSE(timer_.Enabled());

  const auto device = Plug(4);
  panel_->DeviceChange();

  ASSERT_EQ(view_.Roots().size(), 1u);
  EXPECT_EQ(view_.selected, DeviceNode(0));
  EXPECT_EQ(Engine().CurDevPara(), EntryOf(*device));
  EXPECT_EQ(Codes(*device), (std::vector<std::uint8_t>{kCmdQueryAuth}));
  EXPECT_TRUE(timer_.Enabled());
  ASSERT_TRUE(PumpUntilServed());
  EXPECT_EQ(view_.Texts(DeviceNode(0))[0], "SIM-4");
}

TEST_F(DeviceTreeTest, ADevicePluggedInIsAppendedAndOnlyItIsAskedToAuthenticate) {
  const auto a = Plug(1);
  const auto b = Plug(2);
  CreateServed();
  const std::vector<NodeId> before = view_.Roots();

  const auto c = Plug(3);
  panel_->DeviceChange();

  ASSERT_EQ(view_.Roots().size(), 3u);
  EXPECT_EQ(view_.Roots()[0], before[0]);
  EXPECT_EQ(view_.Roots()[1], before[1]);
  const auto& identity = c->Identity();
  EXPECT_EQ(
      view_.Texts(DeviceNode(2)),
      (std::vector<std::string>{identity.product + "-" + identity.serialNumber, "0", "1", "2"}));
  EXPECT_EQ(Engine().CurDevPara(), EntryOf(*a)) << "the selection stays";
  EXPECT_TRUE(Frames(*a).empty());
  EXPECT_TRUE(Frames(*b).empty());
  EXPECT_EQ(Codes(*c), (std::vector<std::uint8_t>{kCmdQueryAuth}));
  ASSERT_TRUE(PumpUntilServed());
  EXPECT_EQ(view_.Texts(DeviceNode(2))[0], "SIM-3");
}

}  // namespace
}  // namespace zek::uitest
