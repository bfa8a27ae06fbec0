// The tree at the scale of a rack: a round of status messages that changes
// nothing writes nothing to the tree; the compact view's one row per device; the
// serial beside a name that hides it (tooltip, row, status bar).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/senders.h"
#include "protocol/messages.h"
#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

// MsgStatus: payload 0 run state, 1 unused, 2-3 loop count, then per slot its
// link bits, RSSI byte and two unused bytes.
THIDbuffer ThreeSlotStatus() {
  return DeviceMessage(kMsgStatus, {0x00, 0x00, 0x00, 0x00,    // not running, loop 0
                                    0x03, 0xC4, 0x00, 0x00,    // slot 0: up+secured, -60
                                    0x01, 0x00, 0x00, 0x00,    // slot 1: connecting
                                    0x00, 0x00, 0x00, 0x00});  // slot 2: idle
}

class CompactViewTest : public PanelSimTest {
 protected:
  void DeliverRound() {
    for (const auto& device : devices_) Deliver(*device, ThreeSlotStatus());
  }
};

TEST_F(CompactViewTest, ARoundOfStatusThatChangesNothingWritesNothingToTheTree) {
  for (int number = 1; number <= 3; ++number) Plug(number);
  CreateServed();
  DeliverRound();
  const auto nodes = view_.nodes;
  const int writes = view_.treeWrites;
  DeliverRound();
  EXPECT_EQ(view_.treeWrites, writes) << "every write repaints its node";
  EXPECT_EQ(view_.selected, DeviceNode(0));
  ASSERT_EQ(view_.nodes.size(), nodes.size());
  EXPECT_EQ(view_.Texts(DeviceNode(2)),
            (std::vector<std::string>{"SIM-3", "已连接  RSSI: -60dB", "正在连接", "空闲"}));
}

TEST_F(CompactViewTest, TheCompactRowShowsNameSerialAndHostsAndTheFullViewComesBack) {
  view_.compact = true;
  for (int number = 1; number <= 2; ++number) Plug(number);
  CreateServed();
  DeliverRound();
  EXPECT_EQ(view_.Texts(DeviceNode(1)),
            (std::vector<std::string>{"SIM-2  ZEKSIM0002  主机 2/3", "已连接  RSSI: -60dB",
                                      "正在连接", "空闲"}));
  view_.compact = false;
  panel_->TreeViewChanged();
  EXPECT_EQ(view_.Texts(DeviceNode(1))[0], "SIM-2");
  view_.compact = true;
  panel_->TreeViewChanged();
  EXPECT_EQ(view_.Texts(DeviceNode(1))[0], "SIM-2  ZEKSIM0002  主机 2/3");
}

TEST_F(CompactViewTest, ARefusedDevicesRowSaysItIsNotRunningWithItsPictures) {
  view_.compact = true;
  const auto device = Plug(1);
  device->SetSlot(0, {sim::SlotLink::Connected, -50});
  CreateServed();
  ASSERT_EQ(view_.Texts(DeviceNode(0))[0], "SIM-1  ZEKSIM0001  主机 1/3");

  device->SetFaults({.auth = sim::AuthFault::Counterfeit});
  CmdQueryAuth(EntryOf(*device).get());
  ASSERT_TRUE(PumpUntil([&] { return EntryOf(*device)->thread == nullptr; }));
  Click(DeviceNode(0));
  EXPECT_EQ(view_.Texts(DeviceNode(0))[0], "SIM-1  ZEKSIM0001  未运行");
  EXPECT_EQ(view_.Images(DeviceNode(0))[0], (std::pair<int, int>{0, 0}));
}

TEST_F(CompactViewTest, TheTooltipOfADeviceNodeNamesItsSerialAndEverySlot) {
  Plug(1);
  CreateServed();
  Deliver(*devices_.front(), ThreeSlotStatus());
  EXPECT_EQ(
      panel_->TreeNodeTip(DeviceNode(0)),
      "SIM-1\r\n序列号：ZEKSIM0001\r\n槽1：已连接  RSSI: -60dB\r\n槽2：正在连接\r\n槽3：空闲");
  EXPECT_EQ(panel_->TreeNodeTip(SlotNode(0, 1)), "");
}

TEST_F(CompactViewTest, TheStatusBarShowsTheSelectedDevicesSerialOnlyWhereItsNameHidesIt) {
  const auto first = Plug(1);
  const auto second = Plug(2);
  CreateServed();
  EXPECT_EQ(view_.selectedSerialText, "序列号：ZEKSIM0001");
  Click(SlotNode(1, 0));
  EXPECT_EQ(view_.selectedSerialText, "序列号：ZEKSIM0002");

  // Back to the default name: the node text carries the serial again.
  sim::SimSettings settings = second->Settings();
  settings.bleName = "ZEK";
  second->SetSettings(settings);
  CmdQueryConfig(EntryOf(*second).get());
  ASSERT_TRUE(PumpUntil([&] { return EntryOf(*second)->bleName == "ZEK"; }));
  EXPECT_EQ(view_.Texts(DeviceNode(1))[0], "ZEK-ZEKSIM0002");
  EXPECT_EQ(view_.selectedSerialText, "");
  Click(DeviceNode(0));
  EXPECT_EQ(view_.selectedSerialText, "序列号：ZEKSIM0001");
}

}  // namespace
}  // namespace zek::uitest
