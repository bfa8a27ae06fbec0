// Removal notices that never come: a reader whose reads keep failing with its
// device gone asks for the reconciliation the notice would have brought, and a
// burst of such readers costs one.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "core/hid_discovery.h"
#include "core/hid_thread.h"
#include "protocol/frame.h"
#include "sim/sim_hid_api.h"
#include "sim/sim_hid_port.h"
#include "tests/engine/engine_sim_fixture.h"

namespace zek::enginetest {
namespace {

// A simulated port that counts its reads since the last one that did not find
// the device gone: once past kDeviceGoneReads, its reader has asked.
class WatchedPort final : public HidPort {
 public:
  explicit WatchedPort(std::shared_ptr<HidPort> inner) : inner_(std::move(inner)) {}
  void Open(const std::string& path) override { inner_->Open(path); }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  bool Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit) override {
    const bool read = inner_->Read(report, length, limit);
    goneReads = inner_->DeviceGone() ? goneReads + 1 : 0;
    return read;
  }
  std::int32_t Write(const THIDreport& report, std::chrono::milliseconds limit) override {
    return inner_->Write(report, limit);
  }
  bool GetInputReport(const THIDreport& report) override { return inner_->GetInputReport(report); }
  bool DeviceGone() const override { return inner_->DeviceGone(); }

  std::atomic<int> goneReads{0};

 private:
  const std::shared_ptr<HidPort> inner_;
};

class SelfHealTest : public EngineSimTest {
 protected:
  // The engine with no change notices at all, counting its enumerations.
  void StartWithoutNotices() {
    DeviceEngineSeams seams;
    seams.enumerateDevices = [this, inner = HidApiEnumerator(sim::SimHidApi())] {
      ++enumerations_;
      return inner();
    };
    seams.makePort = [this, inner = sim::MakeSimHidPortFactory()]() -> std::shared_ptr<HidPort> {
      auto port = std::make_shared<WatchedPort>(inner());
      std::lock_guard lock(ports_mutex_);
      ports_.push_back(port);
      return port;
    };
    seams.dispatcher = loop_.Dispatcher();
    engine_ = std::make_unique<DeviceEngine>(std::move(seams), tree_, timer_);
    engine_view_ = engine_.get();
    engine_->FormCreateDeviceStep();
    engine_->CompleteStartup();
  }
  // Every port of a pulled device has had a whole run of gone reads, so its
  // reader has asked by now.
  bool AllPulledReadersAsked(std::size_t pulled) {
    std::lock_guard lock(ports_mutex_);
    std::size_t asked = 0;
    for (const auto& port : ports_) asked += port->goneReads > kDeviceGoneReads ? 1 : 0;
    return asked >= pulled;
  }

  std::atomic<int> enumerations_{0};
  std::mutex ports_mutex_;
  std::vector<std::shared_ptr<WatchedPort>> ports_;
};

TEST_F(SelfHealTest, ADeviceThatVanishesWithoutANoticeLeavesAfterOneReconciliation) {
  const auto a = PlugDevice(1);
  const auto b = PlugDevice(2);
  StartWithoutNotices();
  ASSERT_TRUE(PumpUntilServed({a, b}));
  const int before = enumerations_;

  sim::TheSimBus().Unplug(a);  // no notice follows
  ASSERT_TRUE(PumpUntil([&] { return engine_->Count() == 1; }));
  EXPECT_EQ(engine_->IndexOfSerial(b->Identity().serialNumber), 0);
  EXPECT_EQ(tree_.nodes.size(), 1u);
  EXPECT_TRUE(PumpUntil([] { return THIDthread::LiveCount() == 1; }))
      << "the reader of the vanished device frees itself";
  EXPECT_EQ(enumerations_ - before, 1);

  // The device left is served as before.
  b->ClearReceivedFrames();
  engine_->Timer1Timer();
  EXPECT_EQ(b->ReceivedCodes(), std::vector<std::uint8_t>{kCmdQueryStatus});
}

TEST_F(SelfHealTest, ABurstOfVanishedDevicesIsOneReconciliation) {
  const auto a = PlugDevice(1);
  const auto b = PlugDevice(2);
  const auto c = PlugDevice(3);
  const auto d = PlugDevice(4);
  StartWithoutNotices();
  ASSERT_TRUE(PumpUntilServed({a, b, c, d}));
  const int before = enumerations_;

  for (const auto& pulled : {a, b, c}) sim::TheSimBus().Unplug(pulled);
  // All three readers ask before the UI thread runs anything.
  ASSERT_TRUE(WaitWithoutPumping([&] { return AllPulledReadersAsked(3); }));
  ASSERT_TRUE(PumpUntil([&] { return engine_->Count() == 1; }));
  EXPECT_TRUE(PumpUntil([] { return THIDthread::LiveCount() == 1; }));
  EXPECT_EQ(enumerations_ - before, 1);
  EXPECT_EQ(engine_->IndexOfSerial(d->Identity().serialNumber), 0);
}

}  // namespace
}  // namespace zek::enginetest
