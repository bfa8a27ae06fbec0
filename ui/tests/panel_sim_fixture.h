// The window's behaviour on simulated devices: the real controller with the real
// device engine, reader threads and SimHidPorts, a recording view, a fake hook
// system and a hand-ticked timer. The test's own thread is the UI thread: it
// drains the engine's dispatcher until what it waits for has happened.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/queued_ui_dispatcher.h"
#include "core/status_timer.h"
#include "core/tests/test_ui_loop.h"
#include "sim/sim_device.h"
#include "ui/panel_controller.h"
#include "ui/script_file_reader.h"
#include "ui/tests/fake_hook_system.h"
#include "ui/tests/recording_panel_view.h"

namespace zek::uitest {

using Bytes = std::vector<std::uint8_t>;

// The UI thread of a test: the test's own thread drains the dispatcher.
using UiLoop = fakes::TestUiLoop;

// Ticked by hand. The window creates its timer running.
class ManualStatusTimer final : public StatusTimer {
 public:
  void SetEnabled(bool enabled) override {
    enabled_ = enabled;
    if (onSwitch) onSwitch(enabled);
  }
  bool Enabled() const override { return enabled_; }
  std::function<void(bool)> onSwitch;

 private:
  bool enabled_ = true;
};

// Script files by path; any other path fails as the system would.
class MemoryScriptFiles final : public ScriptFileReader {
 public:
  std::vector<std::uint8_t> ReadShared(const std::string& utf8_path) override;
  void Put(const std::string& path, std::string_view text);
  std::map<std::string, std::vector<std::uint8_t>> files;
  static constexpr std::string_view kMissingText = "The system cannot find the file specified.";
};

class PanelSimTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Closes the window (unless the test did), frees the controller and waits until
  // every reader it stopped has freed itself.
  void TearDown() override;

  // A simulated device plugged into the bus; its Bluetooth name is "SIM-<number>".
  std::shared_ptr<sim::SimDevice> Plug(int number, sim::SimFaults faults = {});
  void Unplug(const std::shared_ptr<sim::SimDevice>& device);

  // The controller, and the window's creation.
  void Create();
  // Create, then wait until every plugged device is served, and forget the frames
  // the start-up sent.
  void CreateServed();
  // Devices 1 … count plugged, the window created and served, every device checked:
  // a group that the first device leads.
  void CreateServedGroup(int count);

  bool PumpUntil(const std::function<bool()>& done) { return loop_.PumpUntil(done); }
  // Admitted, with its status and configuration applied.
  bool Served(const sim::SimDevice& device) const;
  bool PumpUntilServed();

  std::shared_ptr<TDevPara> EntryOf(const sim::SimDevice& device) const;
  // A message as if the device had sent it, applied on the UI thread.
  void Deliver(const sim::SimDevice& device, const THIDbuffer& message);
  DeviceEngine& Engine() { return panel_->Engine(); }

  // Tree clicks on the device node of table position `device`, or on its slot.
  NodeId DeviceNode(std::size_t device) const { return view_.Roots().at(device); }
  NodeId SlotNode(std::size_t device, std::size_t slot) const {
    return view_.SlotNode(device, slot);
  }
  void Click(NodeId node, MouseButton button = MouseButton::Left, ScreenPoint at = {});

  // The frames a device received, each cut to report ID, code, length, payload
  // and check byte; and their command codes.
  static std::vector<Bytes> Frames(const sim::SimDevice& device);
  static std::vector<std::uint8_t> Codes(const sim::SimDevice& device);
  void ForgetFrames();

  std::vector<std::shared_ptr<sim::SimDevice>> devices_;
  UiLoop loop_;
  RecordingPanelView view_;
  ManualStatusTimer timer_;
  FakeHookSystem hooks_;
  MemoryScriptFiles files_;
  TScreenSize screen_{1920, 1080};
  // The controller's monotonic clock: it stands still unless a test moves it, and
  // every reading moves it on by readingCost_ (a slow step without a real wait).
  std::chrono::steady_clock::time_point now_{};
  std::chrono::milliseconds readingCost_{0};
  // Set before Create to watch the foreground while direct control is on.
  ForegroundSystem* foreground_ = nullptr;
  // Set before Create to keep the group between runs.
  GroupStore* groupStore_ = nullptr;
  std::unique_ptr<PanelController> panel_;
};

// A frame written out: report ID 0, code, length, payload, XOR check byte.
Bytes FrameBytes(std::uint8_t code, const Bytes& payload);
// A device message written out: code, length, payload, XOR check byte.
THIDbuffer DeviceMessage(std::uint8_t code, const Bytes& payload);

}  // namespace zek::uitest
