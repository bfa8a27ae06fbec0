// A device pulled and pushed back in before the UI thread handles the bus's
// notices: the reconciliations posted for both find it in the listing as before.
#include <gtest/gtest.h>

#include "core/hid_thread.h"
#include "core/senders.h"
#include "protocol/frame.h"
#include "sim/sim_hid_api.h"
#include "tests/engine/engine_sim_fixture.h"

namespace zek::enginetest {
namespace {

using Codes = std::vector<std::uint8_t>;

TEST_F(EngineSimTest, ADeviceReseatedBeforeTheNoticesAreHandledIsServedAgain) {
  const auto a = PlugDevice(1);
  const auto b = PlugDevice(2);
  StartEngine();
  ASSERT_TRUE(PumpUntilServed({a, b}));
  const std::shared_ptr<TDevPara> old = EntryOf(*a);
  const std::shared_ptr<TDevPara> entry_b = EntryOf(*b);

  // Both notices are posted; the UI thread runs neither until the device is back.
  sim::TheSimBus().Unplug(a);
  ASSERT_TRUE(sim::TheSimBus().Plug(a));
  a->ClearReceivedFrames();
  ASSERT_TRUE(PumpUntil([&] { return EntryOf(*a) != old && Served(*a); }))
      << "the device authenticates and reports again";
  EXPECT_EQ(old->thread, nullptr);
  EXPECT_EQ(a->ReceivedCodes(), (Codes{kCmdQueryAuth, kCmdQueryStatus, kCmdQueryConfig}));
  EXPECT_EQ(EntryOf(*b), entry_b);
  EXPECT_EQ(tree_.nodes.size(), 2u);
  EXPECT_TRUE(PumpUntil([] { return THIDthread::LiveCount() == 2; }))
      << "the reader on the dead handle frees itself";

  // The status poll reaches it and its answer is applied.
  a->ClearReceivedFrames();
  a->SetScriptState(false, 42);
  engine_->Timer1Timer();
  EXPECT_EQ(a->ReceivedCodes(), Codes{kCmdQueryStatus});
  EXPECT_TRUE(PumpUntil([&] { return EntryOf(*a)->repeatCount == 42; }));
}

}  // namespace
}  // namespace zek::enginetest
