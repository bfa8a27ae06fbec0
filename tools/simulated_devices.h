// --simulate N: N of the demo's simulated devices, each with its virtual Bluetooth
// hosts, plugged into the process's simulated bus, and the device backend that
// reaches them through the real discovery code.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/sim_device.h"
#include "tools/tool_backend.h"

namespace zek {

class SimulatedDevices {
 public:
  // Plugs MakeDemoDevices(count) in; count 1 … kDemoMaxDevices.
  explicit SimulatedDevices(int count);
  // Unplugs them and empties the bus.
  ~SimulatedDevices();
  SimulatedDevices(const SimulatedDevices&) = delete;
  SimulatedDevices& operator=(const SimulatedDevices&) = delete;

  const ToolDeviceBackend& Backend() const { return backend_; }
  const std::vector<std::shared_ptr<sim::SimDevice>>& Devices() const { return devices_; }

 private:
  std::vector<std::shared_ptr<sim::SimDevice>> devices_;
  ToolDeviceBackend backend_;
};

// The count of "--simulate N": 1 … kDemoMaxDevices; nullopt otherwise.
std::optional<int> ParseSimulateCount(const std::string& value);

}  // namespace zek
