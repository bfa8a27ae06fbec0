// A dongle pulled and pushed back in before the device-change notices are handled:
// through the controller on simulated devices, the device is served again, its
// node and the selection follow it, and its group membership (kept by serial
// number) holds.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/texts.h"
#include "core/tests/spin_until.h"
#include "sim/sim_hid_api.h"
#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

constexpr int kMediaVolumeUp = 9;  // Button10: Volume Increment
constexpr std::size_t kDevices = 3;

class ReseatedDeviceTest : public PanelSimTest {
 protected:
  // Three devices, all checked; the first leads.
  void SetUp() override {
    PanelSimTest::SetUp();
    CreateServedGroup(static_cast<int>(kDevices));
  }

  // Pulls the device and pushes it back in under the same path once its reader has
  // found the handle dead; then both notices reach the window.
  std::shared_ptr<TDevPara> Reseat(const std::shared_ptr<sim::SimDevice>& device) {
    const std::shared_ptr<TDevPara> old = EntryOf(*device);
    sim::TheSimBus().Unplug(device);
    EXPECT_TRUE(fakes::SpinUntil([&] { return old->thread->DeviceGone(); }));
    EXPECT_TRUE(sim::TheSimBus().Plug(device));
    panel_->DeviceChange();
    panel_->DeviceChange();
    return old;
  }

  bool BoxChecked(std::size_t d) const {
    const auto found = view_.treeChecks.find(DeviceNode(d));
    return found != view_.treeChecks.end() && found->second;
  }
  // Every node of the tree stands for a device of the table, each for another one.
  void ExpectEveryNodeSelectsItsOwnDevice() {
    ASSERT_EQ(view_.Roots().size(), kDevices);
    for (std::size_t d = 0; d < kDevices; ++d) {
      Click(DeviceNode(d));
      EXPECT_EQ(Engine().CurDevPara(), Engine().EntryAt(static_cast<int>(d))) << "node " << d;
    }
  }
};

TEST_F(ReseatedDeviceTest, AMemberComesBackServedAndInTheGroup) {
  const auto second = devices_[1];
  const auto lead = Engine().CurDevPara();
  const auto old = Reseat(second);

  ASSERT_TRUE(PumpUntilServed()) << "the device authenticates and reports again";
  EXPECT_NE(EntryOf(*second), old);
  EXPECT_EQ(old->thread, nullptr);
  EXPECT_EQ(Engine().CurDevPara(), lead) << "the lead stays the lead";
  EXPECT_EQ(Engine().EntryAt(2), EntryOf(*second)) << "back in, it comes last";
  EXPECT_TRUE(BoxChecked(2));
  EXPECT_EQ(panel_->Group().Members().size(), kDevices);
  EXPECT_EQ(view_.groupCountText, "群控：3台设备");

  // It answers the status poll.
  second->SetSlot(0, {sim::SlotLink::Connected, -40});
  panel_->TimerTick();
  ASSERT_TRUE(PumpUntil([&] { return EntryOf(*second)->secured[0]; }));
  EXPECT_EQ(view_.Texts(DeviceNode(2)).at(1).substr(0, texts::kSlotConnected.size()),
            texts::kSlotConnected);

  // The group's sends reach it.
  panel_->MediaKeyClicked(kMediaVolumeUp);
  EXPECT_TRUE(PumpUntil([&] { return second->Host(0).consumerPressed.size() == 1; }));
  ExpectEveryNodeSelectsItsOwnDevice();
}

TEST_F(ReseatedDeviceTest, TheLeadComesBackSelected) {
  const auto first = devices_[0];
  const auto old = Reseat(first);

  ASSERT_TRUE(PumpUntilServed());
  const auto lead = EntryOf(*first);
  EXPECT_NE(lead, old);
  EXPECT_EQ(Engine().CurDevPara(), lead);
  EXPECT_EQ(view_.selected, DeviceNode(2)) << "its new node, last in the tree, is selected";
  EXPECT_TRUE(BoxChecked(2));
  EXPECT_EQ(panel_->Group().MembersBesides(lead.get()).size(), kDevices - 1);

  panel_->MediaKeyClicked(kMediaVolumeUp);
  EXPECT_TRUE(PumpUntil([&] {
    return std::all_of(devices_.begin(), devices_.end(),
                       [](const auto& d) { return d->Host(0).consumerPressed.size() == 1; });
  }));
  ExpectEveryNodeSelectsItsOwnDevice();
}

}  // namespace
}  // namespace zek::uitest
