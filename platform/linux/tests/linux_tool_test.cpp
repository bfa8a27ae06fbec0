// zek-tool on the Linux backend: hidraw discovery and ports over a fake hidapi
// whose devices are simulated, hot-plug through the udev monitor over a fake udev.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>

#include "common/texts.h"
#include "platform/linux/linux_tool_backend.h"
#include "platform/linux/tests/fake_udev.h"
#include "platform/linux/tests/sim_hidapi.h"
#include "sim/sim_hid_api.h"
#include "tests/support/source_tree.h"
#include "tools/device_session.h"
#include "tools/tool_engine.h"
#include "tools/zek_tool.h"

namespace zek::lnx {
namespace {

int NodeOpens(const char*) {
  return 0;
}
int NodeDenied(const char*) {
  return EACCES;
}
// Installed, but this login is outside the seat and not in the rule's group.
PermissionFacts OutsideTheSession(const char*) {
  return {kPackagedRulePath, true, false};
}

struct ToolRun {
  int exit;
  std::string out;
  std::string err;
};

class LinuxToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::TheSimBus().Reset();
    test::ResetSimHidapi();
    test::ResetFakeUdev();
    // A plug or unplug on the bus is what the kernel would announce over udev.
    sim::TheSimBus().SetChangeListener([] { test::SendUdevEvents(4); });
  }
  void TearDown() override {
    sim::TheSimBus().Reset();
    test::ResetSimHidapi();
  }
  std::shared_ptr<sim::SimDevice> Plug(int number, sim::SimFaults faults = {}) {
    auto device = sim::SimDevice::Create(number);
    device->SetFaults(faults);
    EXPECT_TRUE(sim::TheSimBus().Plug(device));
    return device;
  }
  static ToolRun Run(std::vector<std::string> args, NodeOpenProbe probe = NodeOpens) {
    std::ostringstream out, err;
    const ToolDeviceBackend backend =
        LinuxToolBackend(test::SimHidapiCalls(), test::FakeUdevCalls(), probe, OutsideTheSession);
    const int exit = RunZekTool(args, out, err, backend);
    return {exit, out.str(), err.str()};
  }
};

TEST_F(LinuxToolTest, DevicesStatusAndTypeRunOverHidraw) {
  auto device = Plug(1);
  device->SetSlot(2, {sim::SlotLink::Connected, -50});
  const ToolRun devices = Run({"devices"});
  EXPECT_EQ(devices.exit, 0) << devices.err;
  EXPECT_EQ(devices.out, "device ZEKSIM0001 " + test::HidrawPathOf(*device) +
                             " admitted slot0=idle slot1=idle slot2=connected name=ZEK-SIM\n");

  const ToolRun status = Run({"status"});
  EXPECT_EQ(status.exit, 0) << status.err;
  EXPECT_EQ(status.out,
            "status running=0 loops=0 slots=3\n"
            "slot 0 connected=0 secured=0 rssi=0\n"
            "slot 1 connected=0 secured=0 rssi=0\n"
            "slot 2 connected=1 secured=1 rssi=-50\n");

  const ToolRun type = Run({"--slot", "2", "type", "ok"});
  EXPECT_EQ(type.exit, 0) << type.err;
  EXPECT_EQ(device->Host(2).pressed, (std::vector<std::uint8_t>{0x12, 0x0E}));
  EXPECT_TRUE(device->Host(2).keys.empty());
  EXPECT_EQ(test::OpenHidapiHandles(), 0) << "every node closed at the end";
}

TEST_F(LinuxToolTest, ScriptWriteOverHidraw) {
  auto device = Plug(1);
  const ToolRun run = Run({"script", "write", testing_support::ToolFixture("good.txt")});
  EXPECT_EQ(run.exit, 0) << run.err;
  std::string expected = "script-written ";
  expected += texts::kScriptWrittenPrefix;
  expected += "3";
  expected += texts::kScriptWrittenSuffix;
  EXPECT_EQ(run.out, expected + "\n");
  EXPECT_EQ(device->StoredScript().size(), 4u);
}

TEST_F(LinuxToolTest, ANodeWithoutPermissionIsAnErrorNamingTheRuleFile) {
  auto device = Plug(1);
  const ToolRun run = Run({"status"}, NodeDenied);
  EXPECT_EQ(run.exit, 4);
  EXPECT_EQ(run.err, "zek-tool: device ZEKSIM0001: cannot open " + test::HidrawPathOf(*device) +
                         ": permission denied; the udev rule /lib/udev/rules.d/70-zek.rules "
                         "admits the active local session (not SSH, cron or another VT) and "
                         "group plugdev, which this login is not in: add the user to plugdev "
                         "and log in again\n");
  EXPECT_TRUE(device->ReceivedFrames().empty());

  const ToolRun devices = Run({"devices"}, NodeDenied);
  EXPECT_EQ(devices.exit, 4);
  EXPECT_EQ(devices.out, "device ZEKSIM0001 " + test::HidrawPathOf(*device) + " denied\n");
}

TEST_F(LinuxToolTest, UnpluggedMidCommandIsACleanError) {
  Plug(1, {.unplugAtScriptFrame = 1});
  const ToolRun run =
      Run({"--timeout", "500", "script", "write", testing_support::ToolFixture("good.txt")});
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.err, "zek-tool: device ZEKSIM0001: was unplugged\n");
}

// A plug is a burst of udev events; the engine reconciles once for it and asks
// the new device to authenticate.
TEST_F(LinuxToolTest, APlugIsOneReconciliationThatAdmitsTheNewDevice) {
  Plug(1);
  std::atomic<int> enumerations{0};
  ToolDeviceBackend backend =
      LinuxToolBackend(test::SimHidapiCalls(), test::FakeUdevCalls(), NodeOpens);
  backend.enumerate = [inner = backend.enumerate, &enumerations] {
    ++enumerations;
    return inner();
  };
  ToolEngine tool(backend, backend.enumerate);
  tool.Start();
  ASSERT_EQ(tool.Engine().Count(), 1);
  const int before = enumerations;

  Plug(2);
  const auto admitted = [&tool] {
    const auto entry = tool.Engine().EntryAt(1);
    return entry && entry->admitted;
  };
  ASSERT_TRUE(tool.Loop().RunFor(admitted, std::chrono::seconds(30)));
  EXPECT_EQ(enumerations - before, 1);
}

// hidraw blocks a write in the kernel until the USB transfer ends (seconds, on a
// dongle that stopped taking reports). The command keeps its own bound: it ends
// without waiting for that write, its readers end too, and the handle is closed
// once the kernel lets go.
TEST_F(LinuxToolTest, AWriteTheKernelHoldsDoesNotHoldTheCommandPastItsBound) {
  constexpr std::chrono::milliseconds kTimeout{500};
  // Room for a loaded machine, well short of the 2 s the tool used to wait for a
  // reader stuck behind the held write.
  constexpr std::chrono::milliseconds kSlack{1500};
  ASSERT_TRUE(THIDthread::WaitUntilNoneLive(std::chrono::seconds(30)));
  Plug(1);
  test::HoldWrites(true);
  const auto start = std::chrono::steady_clock::now();
  const ToolRun run = Run({"--timeout", std::to_string(kTimeout.count()), "status"});
  const auto took = std::chrono::steady_clock::now() - start;
  const int heldAtReturn = test::HeldWrites();
  // A reader stuck behind the held write would stay until the hold is lifted.
  const bool readersEnded = THIDthread::WaitUntilNoneLive(std::chrono::seconds(30));
  test::HoldWrites(false);  // the kernel lets go

  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(heldAtReturn, 1) << "the command waited for the write the kernel held";
  EXPECT_TRUE(readersEnded) << "a reader was left behind the held write";
  EXPECT_LT(took, kTimeout + kStallMargin + kSlack);
  EXPECT_TRUE(test::AwaitNoHidapiHandles(std::chrono::seconds(30)))
      << "the handle stays open after the write returned";
}

}  // namespace
}  // namespace zek::lnx
