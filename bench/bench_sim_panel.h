// The device engine on simulated devices, as the panel runs it, for the benchmarks:
// a UI thread woken by the dispatcher, a tree that counts, the status timer, and
// the simulated devices plugged in and started.
#pragma once

#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "core/device_engine.h"
#include "core/hid_thread.h"
#include "core/queued_ui_dispatcher.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_api.h"
#include "sim/sim_hid_port.h"

namespace zek::bench {

using SteadyClock = std::chrono::steady_clock;
using zek::sim::SimDevice;

// The UI thread: woken by the dispatcher, as the message loop is by a posted message.
class BenchUiLoop {
 public:
  BenchUiLoop() : wake_(std::make_shared<Wake>()) {
    dispatcher_ = std::make_shared<zek::QueuedUiDispatcher>([wake = wake_] {
      std::lock_guard lock(wake->mutex);
      wake->pending = true;
      wake->signalled.notify_one();
    });
  }
  const std::shared_ptr<zek::QueuedUiDispatcher>& Dispatcher() const { return dispatcher_; }

  template <typename Done>
  bool PumpUntil(Done done, std::chrono::seconds patience = std::chrono::seconds(60)) {
    const auto give_up = SteadyClock::now() + patience;
    while (!done()) {
      {
        std::unique_lock lock(wake_->mutex);
        wake_->signalled.wait_until(lock, give_up, [&] { return wake_->pending; });
        wake_->pending = false;
      }
      dispatcher_->RunPending();
      if (SteadyClock::now() > give_up) return done();
    }
    return true;
  }

 private:
  struct Wake {
    std::mutex mutex;
    std::condition_variable signalled;
    bool pending = false;
  };
  std::shared_ptr<Wake> wake_;
  std::shared_ptr<zek::QueuedUiDispatcher> dispatcher_;
};

class CountingTree final : public zek::DeviceTreeSink {
 public:
  void AddDeviceNode(int index) override { nodes.push_back(index); }
  bool HasDeviceNode(int index) const override {
    return std::find(nodes.begin(), nodes.end(), index) != nodes.end();
  }
  void DeleteNodesOfRemovedDevices() override {}
  void SelectDeviceNode(int) override {}
  void RefreshTreeImages() override {}
  void RefreshDeviceNode(int index) override {
    ++refreshes;
    if (onRefresh) onRefresh(index);
  }
  void RepaintTree() override {}
  void ClearTree() override { nodes.clear(); }
  void ShowScriptWritten(std::string_view) override { ++boxes; }

  std::vector<int> nodes;
  int refreshes = 0;
  int boxes = 0;
  std::function<void(int)> onRefresh;
};

// Never ticked; it starts running, as the window creates Timer1.
class IdleTimer final : public zek::StatusTimer {
 public:
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool Enabled() const override { return enabled_; }

 private:
  bool enabled_ = true;
};

// Simulated devices plugged in and the engine started on them, as at start-up.
class SimPanel {
 public:
  SimPanel(int devices, zek::sim::SimFaults faults, zek::HidPortFactory make_port = {}) {
    zek::sim::TheSimBus().Reset();
    for (int i = 0; i < devices; ++i) {
      auto device = SimDevice::Create(i + 1);
      device->SetFaults(faults);
      device->SetRecording(false);
      zek::sim::TheSimBus().Plug(device);
      this->devices.push_back(std::move(device));
    }
    zek::DeviceEngineSeams seams;
    seams.hidApi = zek::sim::SimHidApi();
    seams.makePort = make_port ? std::move(make_port) : zek::sim::MakeSimHidPortFactory();
    seams.dispatcher = loop.Dispatcher();
    engine = std::make_unique<zek::DeviceEngine>(std::move(seams), tree, timer);
    engine->FormCreateDeviceStep();
    engine->CompleteStartup();
  }

  ~SimPanel() {
    for (const auto& device : devices) device->StopStatusStream();
    engine->FormCloseDeviceStep();
    engine.reset();
    if (!zek::THIDthread::WaitUntilNoneLive()) std::abort();  // a reader never ended
    zek::sim::TheSimBus().Reset();
  }

  // Every device admitted with its status and configuration applied.
  bool AdmitAll() {
    return loop.PumpUntil([&] {
      for (const auto& entry : engine->DevParaList()) {
        if (!entry->admitted) return false;
      }
      return tree.refreshes >= 2 * static_cast<int>(devices.size());
    });
  }

  zek::TDevPara* Entry(int index) const { return engine->EntryAt(index).get(); }

  std::vector<std::shared_ptr<SimDevice>> devices;
  BenchUiLoop loop;
  CountingTree tree;
  IdleTimer timer;
  std::unique_ptr<zek::DeviceEngine> engine;
};

// The simulated device's 1 ms per frame is a timed wait on the writing thread, which
// Linux stretches by the thread's timer slack (50 us by default); a real write
// completes on the device's signal and has no such slack.
class PreciseTimedWaits {
 public:
  PreciseTimedWaits() : before_(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0)) {
    prctl(PR_SET_TIMERSLACK, 1, 0, 0, 0);
  }
  ~PreciseTimedWaits() { prctl(PR_SET_TIMERSLACK, before_, 0, 0, 0); }
  PreciseTimedWaits(const PreciseTimedWaits&) = delete;
  PreciseTimedWaits& operator=(const PreciseTimedWaits&) = delete;

 private:
  const int before_;
};

}  // namespace zek::bench
