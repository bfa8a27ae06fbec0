// Start-up, the status poll and the close, as the window runs them.
#include <gtest/gtest.h>

#include "core/tests/engine_fixture.h"
#include "protocol/frame.h"

namespace zek {
namespace {

using fakes::EngineTest;
using fakes::FakeHidApi;

const std::vector<std::uint8_t> kAuthOnly = {kCmdQueryAuth};

using StartupTest = EngineTest;

TEST_F(StartupTest, TwoDevicesGetEntriesNodesAndOneAuthQueryEach) {
  Plug("A");
  Plug("B");
  DeviceEngine& engine = Start();

  EXPECT_EQ(TableSerials(), (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(engine.DevParaList().size(), 2u);
  EXPECT_EQ(engine.CurDevPara(), engine.DevParaList()[0]);
  EXPECT_EQ(engine.CurSub(), -1);
  for (const char* label : {"A", "B"}) {
    SCOPED_TRACE(label);
    const auto entry = EntryOf(label);
    ASSERT_NE(entry->thread, nullptr);
    EXPECT_TRUE(entry->thread->IsOpen());
    EXPECT_EQ(Device(label)->Opens(), 1);
    // 00 34 00 34, then zeros: the only frame a new device receives.
    THIDreport auth{};
    auth[1] = 0x34;
    auth[3] = 0x34;
    EXPECT_EQ(Device(label)->Writes(), std::vector{auth});
  }
  EXPECT_EQ(sink_.calls,
            (std::vector<std::string>{"add 0", "select 0", "images", "add 1", "images"}));
  EXPECT_TRUE(timer_.Enabled());
}

TEST_F(StartupTest, ANewEntryHasTheDefaultSettings) {
  Plug("A");
  FakeHidApi().interfaces[0].product = u"";
  Plug("B");
  Start();
  const auto a = EntryOf("A");
  EXPECT_EQ(a->bleName, "");  // an empty product string
  const auto b = EntryOf("B");
  EXPECT_EQ(b->bleName, "ZEK");
  EXPECT_EQ(b->stepMouse, 32);
  EXPECT_EQ(b->stepTouch, 64);
  EXPECT_EQ(b->vid, 2007);  // decimal, 0x07D7
  EXPECT_EQ(b->pid, 2107);  // decimal, 0x083B
  EXPECT_EQ(b->passkey, 0);
  EXPECT_EQ(b->repeatCount, 0);
  EXPECT_FALSE(b->isRunScript);
  EXPECT_FALSE(b->autoScript);
  EXPECT_EQ(b->rand, (std::array<std::uint8_t, 2>{0, 0}));
  EXPECT_EQ(b->subs, 0);
  EXPECT_FALSE(b->admitted);
}

TEST_F(StartupTest, NoDeviceLeavesTheTimerAloneUntilItsFirstTick) {
  DeviceEngine& engine = Start();
  EXPECT_EQ(engine.Count(), 0);
  EXPECT_EQ(engine.CurDevPara(), nullptr);
  EXPECT_EQ(engine.CurSub(), -1);
  EXPECT_TRUE(sink_.calls.empty());
  EXPECT_EQ(timer_.Switches(), 0);

  engine.Timer1Timer();
  EXPECT_FALSE(timer_.Enabled());
}

TEST_F(StartupTest, ADeviceThatCannotBeOpenedStaysWithAnIdleReader) {
  Plug("A")->SetOpenRefused(true);
  Start();
  const auto a = EntryOf("A");
  ASSERT_NE(a->thread, nullptr);
  EXPECT_FALSE(a->thread->IsOpen());
  EXPECT_EQ(Device("A")->WriteAttempts(), 0);
}

TEST_F(StartupTest, ThePollAsksEveryDeviceNotYetAdmittedToAuthenticate) {
  Plug("A");
  Plug("B");
  DeviceEngine& engine = Start();
  for (int tick = 0; tick < 3; ++tick) engine.Timer1Timer();
  EXPECT_EQ(Device("A")->WrittenCodes(), std::vector<std::uint8_t>(4, kCmdQueryAuth));
  EXPECT_EQ(Device("B")->WrittenCodes(), std::vector<std::uint8_t>(4, kCmdQueryAuth));
  EXPECT_TRUE(timer_.Enabled());
}

TEST_F(StartupTest, CloseStopsReadersLastFirstAndNothingIsSentAfterwards) {
  Plug("A");
  Plug("B");
  Plug("C");
  DeviceEngine& engine = Start();
  engine.FormCloseDeviceStep();
  EXPECT_EQ(bus_->CloseLog(), (std::vector<std::string>{PathOf("C"), PathOf("B"), PathOf("A")}));
  for (const auto& entry : engine.DevParaList()) EXPECT_EQ(entry->thread, nullptr);

  engine.Timer1Timer();  // a tick still queued before the timer stop
  engine.StopStatusTimer();
  EXPECT_FALSE(timer_.Enabled());
  for (const char* label : {"A", "B", "C"}) EXPECT_EQ(Device(label)->WrittenCodes(), kAuthOnly);
}

}  // namespace
}  // namespace zek
