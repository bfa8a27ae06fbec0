// The fixture of zek-tool's device command tests: simulated devices on a fresh
// bus, the tool run in-process on them, and a port wrapper that lets a test answer
// a write itself (a stalled device, a second program on the same device).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/hid_port.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_api.h"
#include "tests/support/source_tree.h"
#include "tools/tests/sim_tool_backend.h"
#include "tools/zek_tool.h"

namespace zek::tooltest {

using sim::SimDevice;
using sim::SimSlot;
using sim::SlotLink;

using testing_support::ToolFixture;

struct ToolRun {
  int exit;
  std::string out;
  std::string err;
};

// What every command prints when no device is attached: what was looked for and
// what to check (the udev rule on Linux only).
inline const std::string kNoDeviceLines =
    "zek-tool: no device found (looked for USB 1A86:2107)\n"
    "zek-tool: check that the device is plugged in (directly or through a powered hub) and "
    "that its cable carries data, not only power\n"
#ifdef __linux__
    "zek-tool: on Linux, check that the udev rule /lib/udev/rules.d/70-zek.rules (or "
    "/etc/udev/rules.d/70-zek.rules) is installed; a device this login may not open is listed "
    "by \"zek-tool devices\" as denied, with the reason on stderr\n"
#endif
    ;

// Bounds every test's waits well below the defaults; nothing here is timed.
inline const std::vector<std::string> kShortWait = {"--timeout", "500"};

class DeviceCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::TheSimBus().Reset(); }
  void TearDown() override { sim::TheSimBus().Reset(); }

  std::shared_ptr<SimDevice> Plug(int number, sim::SimFaults faults = {}) {
    auto device = SimDevice::Create(number);
    device->SetFaults(faults);
    EXPECT_TRUE(sim::TheSimBus().Plug(device));
    return device;
  }

  static ToolRun Run(std::vector<std::string> args) { return RunOn(SimToolBackend(), args); }
  static ToolRun RunOn(const ToolDeviceBackend& backend, std::vector<std::string> args) {
    std::ostringstream out, err;
    const int exit = RunZekTool(args, out, err, backend);
    return {exit, out.str(), err.str()};
  }
  static ToolRun RunShort(std::vector<std::string> args) {
    args.insert(args.begin(), kShortWait.begin(), kShortWait.end());
    return Run(std::move(args));
  }
};

// Sees every write the tool makes; a hook that returns a result answers the write
// in the device's place, nullopt passes it on.
using WriteHook = std::function<std::optional<std::int32_t>(const THIDreport&)>;

class HookedPort final : public HidPort {
 public:
  HookedPort(std::shared_ptr<HidPort> port, WriteHook hook)
      : port_(std::move(port)), hook_(std::move(hook)) {}
  void Open(const std::string& path) override { port_->Open(path); }
  void Close() override { port_->Close(); }
  bool IsOpen() const override { return port_->IsOpen(); }
  bool Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit) override {
    return port_->Read(report, length, limit);
  }
  std::int32_t Write(const THIDreport& report, std::chrono::milliseconds limit) override {
    if (const std::optional<std::int32_t> result = hook_(report)) return *result;
    return port_->Write(report, limit);
  }
  bool GetInputReport(const THIDreport& report) override { return port_->GetInputReport(report); }

 private:
  const std::shared_ptr<HidPort> port_;
  const WriteHook hook_;
};

inline ToolDeviceBackend HookedBackend(WriteHook hook) {
  ToolDeviceBackend backend = SimToolBackend();
  backend.makePort = [make = backend.makePort, hook] {
    return std::make_shared<HookedPort>(make(), hook);
  };
  return backend;
}

}  // namespace zek::tooltest
