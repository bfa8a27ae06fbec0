// Devices plugged in and pulled out while the engine runs, through the bus's
// change notifications and the engine's own re-enumeration.
#include <gtest/gtest.h>

#include "core/hid_thread.h"
#include "core/senders.h"
#include "protocol/frame.h"
#include "sim/sim_hid_api.h"
#include "tests/engine/engine_sim_fixture.h"

namespace zek::enginetest {
namespace {

using Codes = std::vector<std::uint8_t>;

std::vector<std::string> Serials(const DeviceEngine& engine) {
  std::vector<std::string> serials;
  for (const THIDdeviceInfo& info : engine.HIDDeviceList())
    serials.push_back(info.SerialNumberString);
  return serials;
}

TEST_F(EngineSimTest, PluggedDeviceJoinsAndPulledDeviceLeaves) {
  const auto a = PlugDevice(1);
  const auto b = PlugDevice(2);
  StartEngine();
  ASSERT_TRUE(PumpUntilServed({a, b}));
  const std::shared_ptr<TDevPara> entry_b = EntryOf(*b);
  engine_->SetCurDevPara(EntryOf(*a));

  const auto c = PlugDevice(3);
  ASSERT_TRUE(PumpUntilServed({c}));
  EXPECT_EQ(Serials(*engine_),
            (std::vector<std::string>{a->Identity().serialNumber, b->Identity().serialNumber,
                                      c->Identity().serialNumber}));
  EXPECT_EQ(c->ReceivedCodes(), (Codes{kCmdQueryAuth, kCmdQueryStatus, kCmdQueryConfig}));
  EXPECT_EQ(a->ReceivedCodes().size(), 3u) << "devices already served are not asked again";
  EXPECT_EQ(tree_.nodes.size(), 3u);
  EXPECT_EQ(THIDthread::LiveCount(), 3);

  sim::TheSimBus().Unplug(a);
  ASSERT_TRUE(PumpUntil([&] { return engine_->Count() == 2; }));
  EXPECT_EQ(Serials(*engine_),
            (std::vector<std::string>{b->Identity().serialNumber, c->Identity().serialNumber}));
  EXPECT_EQ(engine_->IndexOf(entry_b.get()), 0) << "references stay bound to their device";
  EXPECT_EQ(engine_->EntryAt(1), EntryOf(*c));
  EXPECT_EQ(engine_->CurDevPara(), nullptr) << "the selected device left";
  EXPECT_EQ(tree_.nodes.size(), 2u);
  EXPECT_TRUE(PumpUntil([] { return THIDthread::LiveCount() == 2; }))
      << "the reader of the pulled device frees itself";

  // The remaining devices are still served through their own readers.
  b->ClearReceivedFrames();
  engine_->Timer1Timer();
  EXPECT_EQ(b->ReceivedCodes(), Codes{kCmdQueryStatus});

  // Plugged in again, it is a new entry and asked again.
  a->ClearReceivedFrames();
  ASSERT_TRUE(sim::TheSimBus().Plug(a));
  ASSERT_TRUE(PumpUntilServed({a}));
  EXPECT_EQ(engine_->IndexOfSerial(a->Identity().serialNumber), 2);
  EXPECT_EQ(a->ReceivedCodes(), (Codes{kCmdQueryAuth, kCmdQueryStatus, kCmdQueryConfig}));
}

TEST_F(EngineSimTest, OnlyDevicePulledEmptiesTheTableAndThePollStops) {
  const auto a = PlugDevice(1);
  StartEngine();
  ASSERT_TRUE(PumpUntilServed({a}));
  sim::TheSimBus().Unplug(a);
  ASSERT_TRUE(PumpUntil([&] { return engine_->Count() == 0; }));
  EXPECT_TRUE(tree_.nodes.empty());
  engine_->Timer1Timer();
  EXPECT_FALSE(timer_.Enabled());
}

// Frame `index` of a script write, seven records each (payload: index, 56 record bytes).
TFrame ScriptFrame(std::uint8_t index) {
  std::vector<std::uint8_t> payload(57, 0x10);
  payload[0] = index;
  return BuildFrame(kCmdWriteScript, payload);
}

TEST_F(EngineSimTest, DevicePulledDuringAScriptWrite) {
  const auto a = PlugDevice(1);
  const auto b = PlugDevice(2);
  StartEngine();
  ASSERT_TRUE(PumpUntilServed({a, b}));
  const std::shared_ptr<TDevPara> entry = EntryOf(*a);
  a->ClearReceivedFrames();
  a->SetFaults({.unplugAtScriptFrame = 5});

  // The whole write runs on the UI thread; the writes after the unplug fail at once.
  for (std::uint8_t index = 0; index < 128; ++index) SendFrame(entry.get(), ScriptFrame(index));
  EXPECT_EQ(a->ReceivedFrames().size(), 4u);
  EXPECT_FALSE(a->IsPlugged());

  ASSERT_TRUE(PumpUntil([&] { return engine_->Count() == 1; }));
  EXPECT_EQ(engine_->EntryAt(0), EntryOf(*b));
  EXPECT_EQ(entry->thread, nullptr);
  EXPECT_TRUE(tree_.boxes.empty()) << "no MsgScriptWritten from a device that left";
  EXPECT_TRUE(PumpUntil([] { return THIDthread::LiveCount() == 1; }));
  SendFrame(entry.get(), ScriptFrame(0));  // a stale reference sends nothing
  EXPECT_EQ(a->ReceivedFrames().size(), 4u);
}

}  // namespace
}  // namespace zek::enginetest
