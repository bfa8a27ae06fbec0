// Reports flowing both ways under load: floods from several devices through the
// hand-over, emulated input reaching the virtual hosts, and a shutdown while
// reports are in flight.
#include <gtest/gtest.h>

#include <numeric>

#include "core/hid_thread.h"
#include "core/senders.h"
#include "emulhid/emul_hid.h"
#include "emulhid/hid_types.h"
#include "tests/engine/engine_sim_fixture.h"

namespace zek::enginetest {
namespace {

TEST_F(EngineSimTest, FloodsFromThreeDevicesArriveCompleteAndInOrder) {
  constexpr std::uint32_t kReports = 10000;
  const std::vector<std::shared_ptr<sim::SimDevice>> devices = {PlugDevice(1), PlugDevice(2),
                                                                PlugDevice(3)};
  StartEngine();
  ASSERT_TRUE(PumpUntilServed(devices));

  // The loop-count field of each flooded status carries its sequence number.
  std::map<std::string, std::vector<std::int32_t>> seen;
  tree_.onRefresh = [&](int index) {
    seen[engine_->HIDDeviceList()[static_cast<std::size_t>(index)].SerialNumberString].push_back(
        engine_->EntryAt(index)->repeatCount);
  };
  for (const auto& device : devices) device->StartStatusStream({.count = kReports});
  ASSERT_TRUE(PumpUntil([&] {
    return std::all_of(devices.begin(), devices.end(), [&](const auto& d) {
      return seen[d->Identity().serialNumber].size() >= kReports;
    });
  }));

  std::vector<std::int32_t> expected(kReports);
  std::iota(expected.begin(), expected.end(), 0);
  for (const auto& device : devices) {
    device->WaitStatusStreamDone();
    EXPECT_EQ(seen[device->Identity().serialNumber], expected) << device->Identity().serialNumber;
  }
}

TEST_F(EngineSimTest, EmulatedInputReachesTheSelectedSlotsHosts) {
  const auto device = PlugDevice(1);
  StartEngine();
  ASSERT_TRUE(PumpUntilServed({device}));
  const std::shared_ptr<TDevPara> entry = EntryOf(*device);
  EmulHid hid;

  // Left shift and A towards slot 1 only.
  hid.KeyAdd(225);
  hid.KeyAdd(4);
  SendHidReport(entry.get(), hid, kReportKeyboard, 1);
  // Mouse: left button, X +5, Y -3, wheel +1, twice towards every slot; the second
  // report carries no movement, as the first consumed it.
  hid.MouseSet(1, 1);
  hid.MouseSet(48, 5);
  hid.MouseSet(49, -3);
  hid.MouseSet(50, 1);
  SendHidReport(entry.get(), hid, kReportMouse, kAllSlots);
  SendHidReport(entry.get(), hid, kReportMouse, kAllSlots);
  // A media key towards slot 2, then released.
  hid.SetConsumer(0xE9);
  SendHidReport(entry.get(), hid, kReportConsumer, 2);
  hid.SetConsumer(0);
  SendHidReport(entry.get(), hid, kReportConsumer, 2);
  // Touch towards slot 0: pressure 1023, contact, tip, X 1920, Y 3840.
  hid.TouchSet(1, 1023);
  hid.TouchSet(2, 1);
  hid.TouchSet(66, 1);
  hid.TouchSet(48, 1920);
  hid.TouchSet(49, 3840);
  SendHidReport(entry.get(), hid, kReportTouch, 0);

  const sim::VirtualHostState slot0 = device->Host(0);
  const sim::VirtualHostState slot1 = device->Host(1);
  const sim::VirtualHostState slot2 = device->Host(2);
  EXPECT_EQ(slot1.keys, (std::set<std::uint8_t>{4}));
  EXPECT_EQ(slot1.modifiers, 0x02);
  EXPECT_EQ(slot0.keyboardReports + slot2.keyboardReports, 0);
  for (const sim::VirtualHostState& host : {slot0, slot1, slot2}) {
    EXPECT_EQ(host.mouseReports, 2);
    EXPECT_EQ(host.buttons, 0x01);
    EXPECT_EQ(host.x, 5);
    EXPECT_EQ(host.y, -3);
    EXPECT_EQ(host.wheel, 1);
    EXPECT_EQ(host.malformedReports, 0);
  }
  EXPECT_EQ(slot2.consumerPressed, (std::vector<std::uint16_t>{0xE9}));
  EXPECT_EQ(slot2.consumer, 0);
  EXPECT_EQ(slot0.touchPressure, 1023);
  EXPECT_TRUE(slot0.touchContact);
  EXPECT_TRUE(slot0.touchTip);
  EXPECT_EQ(slot0.touchX, 1920);
  EXPECT_EQ(slot0.touchY, 3840);
  EXPECT_EQ(slot1.touchReports + slot2.touchReports, 0);
}

TEST_F(EngineSimTest, ShutdownWithReportsInFlight) {
  const std::vector<std::shared_ptr<sim::SimDevice>> devices = {PlugDevice(1), PlugDevice(2),
                                                                PlugDevice(3)};
  StartEngine();
  ASSERT_TRUE(PumpUntilServed(devices));
  for (const auto& device : devices) {
    device->StartStatusStream({.interval = std::chrono::microseconds(50)});
  }
  // The readers hand reports over while the UI thread does not take them.
  ASSERT_TRUE(WaitWithoutPumping([&] { return loop_.Dispatcher()->PendingCount() > 100; }));
  engine_->FormCloseDeviceStep();
  for (const auto& device : devices) EXPECT_EQ(EntryOf(*device)->thread, nullptr);
  engine_.reset();
  engine_view_ = nullptr;
  loop_.Dispatcher()->RunPending();  // reports of a gone engine are dropped
  EXPECT_TRUE(PumpUntil([] { return THIDthread::LiveCount() == 0; }));
  for (const auto& device : devices) device->StopStatusStream();
}

}  // namespace
}  // namespace zek::enginetest
