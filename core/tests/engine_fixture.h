// A device engine wired to fakes: devices are plugged into both the fake HidApi
// (what discovery lists) and the fake port bus (what readers open). Devices are
// named by label; the serial number is the label up to '#', so "A#2" is a second
// interface with serial "A" and "#1" one without a serial number.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/device_engine.h"
#include "core/tests/fake_hid_api.h"
#include "core/tests/fake_hid_port.h"
#include "core/tests/recording_tree_sink.h"
#include "core/tests/test_clocks.h"
#include "core/tests/test_messages.h"
#include "core/tests/test_ui_loop.h"

namespace zek::fakes {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::shared_ptr<FakeDevice> Plug(const std::string& label);
  void Unplug(const std::string& label);
  std::shared_ptr<FakeDevice> Device(const std::string& label) const;
  static std::string SerialOf(const std::string& label);
  static std::string PathOf(const std::string& label);

  // Creates the engine and runs the window's start-up steps for the devices plugged.
  DeviceEngine& Start();
  DeviceEngine& Engine() { return *engine_; }
  // Ends the engine (device shutdown), and waits until every reader has freed itself.
  void Finish();

  // Serials of the table, in order.
  std::vector<std::string> TableSerials() const;
  std::shared_ptr<TDevPara> EntryOf(const std::string& serial) const;
  // Delivers a report from the device and runs the UI thread until pred holds.
  bool PumpUntil(const std::function<bool()>& done) { return ui_.PumpUntil(done); }

  AuthIdentity auth_ = MakeAuthIdentity();
  // The readers' clock; set another before Start().
  std::shared_ptr<Clock> clock_ = std::make_shared<SystemClock>();
  std::shared_ptr<FakePortBus> bus_ = std::make_shared<FakePortBus>();
  TestUiLoop ui_;
  RecordingTreeSink sink_;
  ManualStatusTimer timer_;
  std::unique_ptr<DeviceEngine> engine_;

 private:
  std::map<std::string, std::shared_ptr<FakeDevice>> devices_;
};

}  // namespace zek::fakes
