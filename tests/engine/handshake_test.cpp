// Start-up and the authentication handshake, from discovery to an applied
// configuration, with genuine, counterfeit, short-answering and silent devices.
#include <gtest/gtest.h>

#include <ostream>

#include "core/hid_thread.h"
#include "core/senders.h"
#include "protocol/frame.h"
#include "tests/engine/engine_sim_fixture.h"

namespace zek::enginetest {
namespace {

using Codes = std::vector<std::uint8_t>;
using sim::AuthFault;
using sim::SlotLink;

TEST_F(EngineSimTest, StartupAsksForAuthAndAdmitsGenuineDevices) {
  const auto first = PlugDevice(1);
  const auto second = PlugDevice(2);
  first->SetSettings({.autoScript = true,
                      .stepMouse = 20,
                      .stepTouch = 90,
                      .vid = 0x1111,
                      .pid = 0x2222,
                      .bleName = "SIM-1"});
  first->SetSlot(0, {SlotLink::Connected, -60});
  first->SetSlot(1, {SlotLink::Connecting, -80});
  first->SetScriptState(true, 9);

  StartEngine();
  ASSERT_EQ(engine_->Count(), 2);
  const THIDdeviceInfo& info = engine_->HIDDeviceList()[0];
  EXPECT_EQ(info.SymLink, first->Identity().path);
  EXPECT_EQ(info.SerialNumberString, first->Identity().serialNumber);
  EXPECT_EQ(info.ProductString, first->Identity().product);
  EXPECT_EQ(info.BufferSize, 61);
  EXPECT_EQ(info.Handle, kInvalidHandleValue);
  EXPECT_EQ(engine_->HIDDeviceList()[1].SerialNumberString, second->Identity().serialNumber);
  EXPECT_EQ(first->ReceivedCodes(), Codes{kCmdQueryAuth}) << "the first frame a device receives";
  EXPECT_EQ(second->ReceivedCodes(), Codes{kCmdQueryAuth});
  EXPECT_TRUE(timer_.Enabled());
  EXPECT_EQ(tree_.nodes.size(), 2u);
  EXPECT_EQ(tree_.selected.lock(), engine_->EntryAt(0));

  ASSERT_TRUE(PumpUntilServed({first, second}));
  EXPECT_EQ(first->ReceivedCodes(), (Codes{kCmdQueryAuth, kCmdQueryStatus, kCmdQueryConfig}));
  EXPECT_EQ(second->ReceivedCodes(), (Codes{kCmdQueryAuth, kCmdQueryStatus, kCmdQueryConfig}));

  const std::shared_ptr<TDevPara> entry = EntryOf(*first);
  ASSERT_NE(entry->thread, nullptr);
  EXPECT_EQ(entry->rand, (std::array<std::uint8_t, 2>{first->Identity().systemId[6],
                                                      first->Identity().systemId[7]}));
  // From MsgStatus
  EXPECT_TRUE(entry->isRunScript);
  EXPECT_EQ(entry->repeatCount, 9);
  EXPECT_EQ(entry->subs, 3);
  EXPECT_EQ(entry->connected, (std::array<bool, 3>{true, true, false}));
  EXPECT_EQ(entry->secured, (std::array<bool, 3>{true, false, false}));
  EXPECT_EQ(entry->rssi, (std::array<std::int32_t, 3>{-60, -80, 0}));
  // From MsgConfig
  EXPECT_TRUE(entry->autoScript);
  EXPECT_EQ(entry->stepMouse, 20);
  EXPECT_EQ(entry->stepTouch, 90);
  EXPECT_EQ(entry->vid, 0x1111);
  EXPECT_EQ(entry->pid, 0x2222);
  EXPECT_EQ(entry->bleName, "SIM-1");

  // Admitted: the poll asks for the status, and settings reach the device.
  engine_->Timer1Timer();
  entry->passkey = 123456;
  CmdSetPasskey(entry.get());
  EXPECT_EQ(first->ReceivedCodes(), (Codes{kCmdQueryAuth, kCmdQueryStatus, kCmdQueryConfig,
                                           kCmdQueryStatus, kCmdSetPasskey}));
  EXPECT_EQ(first->Settings().passkey, 123456u);
}

struct RefusalCase {
  const char* name;
  AuthFault fault;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

class RefusalTest : public EngineSimTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, RefusedDeviceIsStoppedAndSentNothingMore) {
  const auto device = PlugDevice(1, {.auth = GetParam().fault});
  StartEngine();
  const std::shared_ptr<TDevPara> entry = EntryOf(*device);
  ASSERT_TRUE(PumpUntil([&] { return entry->thread == nullptr; }));
  EXPECT_FALSE(entry->admitted);
  // rand comes from every MsgAuth, a refused one too.
  EXPECT_EQ(entry->rand, (std::array<std::uint8_t, 2>{device->Identity().systemId[6],
                                                      device->Identity().systemId[7]}));

  engine_->Timer1Timer();
  CmdQueryStatus(entry.get());
  CmdReset(entry.get());
  EXPECT_EQ(device->ReceivedCodes(), Codes{kCmdQueryAuth});
  EXPECT_EQ(engine_->Count(), 1) << "a refused device stays in the table";
  EXPECT_EQ(tree_.nodes.size(), 1u);
  EXPECT_TRUE(PumpUntil([] { return THIDthread::LiveCount() == 0; }))
      << "the stopped reader frees itself";
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusalTest,
                         ::testing::Values(RefusalCase{"Counterfeit", AuthFault::Counterfeit},
                                           RefusalCase{"ShortAnswer", AuthFault::Short}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineSimTest, SilentDeviceIsAskedForAuthOnlyAndItsOtherReportsAreIgnored) {
  const auto device = PlugDevice(1, {.silent = true});
  StartEngine();
  const std::shared_ptr<TDevPara> entry = EntryOf(*device);
  std::vector<std::int32_t> applied_loop_counts;
  tree_.onRefresh = [&](int index) {
    applied_loop_counts.push_back(engine_->EntryAt(index)->repeatCount);
  };

  // Every poll asks again; nothing else is written while it has not answered.
  engine_->Timer1Timer();
  engine_->Timer1Timer();
  entry->bleName = "X";
  CmdSetBleName(entry.get());
  CmdQueryStatus(entry.get());
  EXPECT_EQ(device->ReceivedCodes(), (Codes{kCmdQueryAuth, kCmdQueryAuth, kCmdQueryAuth}));
  EXPECT_NE(entry->thread, nullptr) << "silence is not a refusal";
  EXPECT_FALSE(entry->admitted);

  // It speaks up: an unasked status, then the answer to the next poll. The status
  // comes first on the wire and is not applied; after admission the status and
  // configuration it is asked for are.
  device->SetFaults({});
  device->SetScriptState(false, 77);
  device->SendStatus();
  device->SetScriptState(false, 5);
  engine_->Timer1Timer();
  ASSERT_TRUE(PumpUntilServed({device}));
  EXPECT_EQ(applied_loop_counts, (std::vector<std::int32_t>{5, 5}));
  EXPECT_EQ(device->ReceivedCodes(), (Codes{kCmdQueryAuth, kCmdQueryAuth, kCmdQueryAuth,
                                            kCmdQueryAuth, kCmdQueryStatus, kCmdQueryConfig}));
}

TEST_F(EngineSimTest, AnAdmittedDeviceWhoseLaterAuthFailsIsRefused) {
  const auto device = PlugDevice(1);
  StartEngine();
  ASSERT_TRUE(PumpUntilServed({device}));
  const std::shared_ptr<TDevPara> entry = EntryOf(*device);

  device->SetFaults({.auth = AuthFault::Counterfeit});
  device->ClearReceivedFrames();
  CmdQueryAuth(entry.get());
  ASSERT_TRUE(PumpUntil([&] { return entry->thread == nullptr; }));
  EXPECT_FALSE(entry->admitted);
  engine_->Timer1Timer();
  EXPECT_EQ(device->ReceivedCodes(), Codes{kCmdQueryAuth});
}

}  // namespace
}  // namespace zek::enginetest
