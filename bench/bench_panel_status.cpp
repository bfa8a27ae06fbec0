// The device tree under a rack's status traffic: 32 simulated devices admitted by
// the real engine, their nodes in the real DeviceTree over a view that counts what
// it is asked to write. One round is every device's status applied on the UI
// thread, one message after another, as the dispatcher hands them over.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_percentile.h"
#include "bench/bench_sim_panel.h"
#include "core/device_engine.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_api.h"
#include "sim/sim_hid_port.h"
#include "ui/device_tree.h"
#include "ui/panel_view.h"
#include "ui/switch_control.h"

namespace {

using zek::bench::BenchUiLoop;
using zek::bench::IdleTimer;
using zek::bench::PercentileUs;
using zek::bench::SteadyClock;
using zek::sim::SimDevice;

constexpr int kRackDevices = 32;
constexpr std::int32_t kRssiA = -60;
constexpr std::int32_t kRssiB = -61;

// The window's tree as far as the behaviour sees it: nodes by id; every write
// counted, since each one repaints a node of the real tree.
class CountingView final : public zek::PanelView {
 public:
  void ShowMessage(std::string_view, std::string_view, zek::BoxIcon) override {}
  void SetOuterSize(int, int) override {}
  void SetMediaKeyCaption(int, std::string_view) override {}
  zek::NodeId AddTreeNode(zek::NodeId, std::string_view) override { return next_++; }
  void DeleteTreeNode(zek::NodeId) override {}
  void ClearTree() override {}
  void SetTreeNodeText(zek::NodeId, std::string_view) override { ++writes; }
  void SetTreeNodeImages(zek::NodeId, int, int) override { ++writes; }
  void SelectTreeNode(zek::NodeId node) override { selected_ = node; }
  zek::NodeId SelectedTreeNode() const override { return selected_; }
  void RepaintTree() override {}
  bool SwitchOn(zek::Switch) const override { return false; }
  void SetSwitchOn(zek::Switch, bool) override {}
  bool Checked(zek::CheckBox) const override { return false; }
  void SetChecked(zek::CheckBox, bool) override {}
  void SetCheckBoxEnabled(zek::CheckBox, bool) override {}
  void SetHintVisible(bool) override {}
  void SetStatusText(std::string_view) override {}
  void SetLoopCountText(std::string_view) override {}
  void ClearScriptList() override {}
  void AddScriptListRow(const zek::ScriptListRow&) override {}
  void SetDownloadEnabled(bool) override {}
  bool DownloadEnabled() const override { return false; }
  std::optional<std::vector<std::string>> InputQuery(std::string_view,
                                                     std::span<const std::string_view>,
                                                     std::span<const std::string>) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseScriptFile() override { return std::nullopt; }
  zek::PopupItem ShowDevicePopup(zek::ScreenPoint, bool) override { return zek::PopupItem::None; }
  bool TreeCompact() const override { return compact; }

  bool compact = false;
  long writes = 0;

 private:
  zek::NodeId next_ = 1;
  zek::NodeId selected_ = zek::kNoNode;
};

// 32 devices admitted and shown, the first selected, as after start-up.
class RackTree {
 public:
  explicit RackTree(bool compact) : switches_(view_), tree_(view_, switches_) {
    view_.compact = compact;
    zek::sim::TheSimBus().Reset();
    for (int i = 0; i < kRackDevices; ++i) {
      auto device = SimDevice::Create(i + 1);
      device->SetRecording(false);
      // Two hosts connected, the third slot idle: a rack at work.
      device->SetSlot(0, {zek::sim::SlotLink::Connected, kRssiA});
      device->SetSlot(1, {zek::sim::SlotLink::Connected, kRssiA});
      zek::sim::TheSimBus().Plug(device);
      devices_.push_back(std::move(device));
    }
    zek::DeviceEngineSeams seams;
    seams.hidApi = zek::sim::SimHidApi();
    seams.makePort = zek::sim::MakeSimHidPortFactory();
    seams.dispatcher = loop_.Dispatcher();
    engine_ = std::make_unique<zek::DeviceEngine>(std::move(seams), tree_, timer_);
    tree_.Attach(*engine_);
    engine_->FormCreateDeviceStep();
    engine_->CompleteStartup();
  }
  ~RackTree() {
    engine_->FormCloseDeviceStep();
    engine_.reset();
    if (!zek::THIDthread::WaitUntilNoneLive()) std::abort();  // a reader never ended
    zek::sim::TheSimBus().Reset();
  }
  RackTree(const RackTree&) = delete;
  RackTree& operator=(const RackTree&) = delete;

  bool AdmitAll() {
    return loop_.PumpUntil([&] {
      for (const auto& entry : engine_->DevParaList()) {
        if (!entry->admitted || entry->bleName.empty() || entry->subs == 0) return false;
      }
      return true;
    });
  }

  // Every device's status as it reports it now; with `signal_moves`, the connected
  // hosts' signal moves by 1 dB first, as it does between two reports.
  void ApplyRound(bool signal_moves, std::int32_t rssi) {
    if (signal_moves) {
      for (const auto& device : devices_) {
        device->SetSlot(0, {zek::sim::SlotLink::Connected, rssi});
        device->SetSlot(1, {zek::sim::SlotLink::Connected, rssi});
      }
    }
    for (const auto& device : devices_) {
      engine_->ApplyDeviceReport(device->Identity().serialNumber, device->StatusMessage());
    }
  }
  long Writes() const { return view_.writes; }

 private:
  std::vector<std::shared_ptr<SimDevice>> devices_;
  BenchUiLoop loop_;
  CountingView view_;
  zek::SwitchControl switches_;
  zek::DeviceTree tree_;
  IdleTimer timer_;
  std::unique_ptr<zek::DeviceEngine> engine_;
};

// p50_us / p99_us: the UI thread's time for one round of 32 status messages.
// writes_per_round: node texts and pictures the round asked the tree to change.
void BM_StatusRound(benchmark::State& state, bool compact, bool signal_moves) {
  RackTree rack(compact);
  if (!rack.AdmitAll()) return state.SkipWithError("devices were not admitted");
  std::vector<std::int64_t> rounds_ns;
  const long writes_before = rack.Writes();
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    const auto start = SteadyClock::now();
    rack.ApplyRound(signal_moves, flip ? kRssiB : kRssiA);
    rounds_ns.push_back(
        std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - start).count());
  }
  state.counters["p50_us"] = PercentileUs(rounds_ns, 0.5);
  state.counters["p99_us"] = PercentileUs(rounds_ns, 0.99);
  state.counters["writes_per_round"] =
      static_cast<double>(rack.Writes() - writes_before) / static_cast<double>(state.iterations());
}

const int kRegistered = [] {
  benchmark::RegisterBenchmark("Panel/StatusRound/32", BM_StatusRound, false, false)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Panel/StatusRoundSignalMoves/32", BM_StatusRound, false, true)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Panel/StatusRoundCompact/32", BM_StatusRound, true, true)
      ->Unit(benchmark::kMicrosecond);
  return 0;
}();

}  // namespace
