// The device engine on simulated devices: the real discovery through SimHidApi,
// SimHidPorts for the readers, real reader threads, and the test's own thread as
// the UI thread, draining a QueuedUiDispatcher.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/device_engine.h"
#include "core/device_tree_sink.h"
#include "core/queued_ui_dispatcher.h"
#include "core/status_timer.h"
#include "core/tests/test_ui_loop.h"
#include "sim/sim_device.h"

namespace zek::enginetest {

// The UI thread of a test: the test's own thread drains the dispatcher.
using UiLoop = fakes::TestUiLoop;

// The tree as the window keeps it: nodes bound to entries, not to indexes.
class TreeLog final : public DeviceTreeSink {
 public:
  explicit TreeLog(const DeviceEngine* const& engine) : engine_(engine) {}

  void AddDeviceNode(int index) override;
  bool HasDeviceNode(int index) const override;
  void DeleteNodesOfRemovedDevices() override;
  void SelectDeviceNode(int index) override;
  void RefreshTreeImages() override {}
  void RefreshDeviceNode(int index) override;
  void RepaintTree() override {}
  void ClearTree() override { nodes.clear(); }
  void ShowScriptWritten(std::string_view text) override { boxes.emplace_back(text); }

  std::vector<std::weak_ptr<TDevPara>> nodes;
  std::weak_ptr<TDevPara> selected;
  std::vector<std::string> boxes;
  std::map<std::string, int> refreshes;  // by serial number
  std::function<void(int index)> onRefresh;

 private:
  const DeviceEngine* const& engine_;
};

// Ticked by hand; it starts running, as the window creates Timer1.
class ManualTimer final : public StatusTimer {
 public:
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool Enabled() const override { return enabled_; }

 private:
  bool enabled_ = true;
};

class EngineSimTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Ends the engine, then waits for every reader it stopped to free itself.
  void TearDown() override;

  std::shared_ptr<sim::SimDevice> PlugDevice(int number, sim::SimFaults faults = {});
  // The engine as the window's creation starts it: device step, then start-up
  // completion. Device changes on the bus post a reconciliation to the UI thread.
  void StartEngine();

  std::shared_ptr<TDevPara> EntryOf(const sim::SimDevice& device) const;
  bool PumpUntil(const std::function<bool()>& done) { return loop_.PumpUntil(done); }
  // Waits for done() while the UI thread runs nothing; false after 60 s.
  static bool WaitWithoutPumping(const std::function<bool()>& done);
  // Admitted, and its status and configuration have been applied.
  bool Served(const sim::SimDevice& device) const;
  bool PumpUntilServed(const std::vector<std::shared_ptr<sim::SimDevice>>& devices);

  UiLoop loop_;
  const DeviceEngine* engine_view_ = nullptr;
  TreeLog tree_{engine_view_};
  ManualTimer timer_;
  std::unique_ptr<DeviceEngine> engine_;
};

}  // namespace zek::enginetest
