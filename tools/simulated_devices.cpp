/*
 * Builds the demo's simulated devices, plugs each one into the process-wide simulated bus, and
 * fills a backend that enumerates through the simulated HID API and opens simulated ports. The
 * destructor resets that shared bus.
 */
#include "tools/simulated_devices.h"

#include "sim/demo_devices.h"
#include "sim/sim_hid_api.h"
#include "sim/sim_hid_port.h"
#include "tools/tool_integer.h"

namespace zek {

SimulatedDevices::SimulatedDevices(int count) : devices_(sim::MakeDemoDevices(count)) {
  for (const auto& device : devices_) sim::TheSimBus().Plug(device);
  backend_.enumerate = HidApiEnumerator(sim::SimHidApi());
  backend_.makePort = sim::MakeSimHidPortFactory();
  // The listener is installed now, and the returned handle's deleter clears it, so releasing the
  // handle stops change notices.
  backend_.watchChanges = [](std::function<void()> changed) -> std::shared_ptr<void> {
    sim::TheSimBus().SetChangeListener(std::move(changed));
    return std::shared_ptr<void>(nullptr,
                                 [](void*) { sim::TheSimBus().SetChangeListener(nullptr); });
  };
}

SimulatedDevices::~SimulatedDevices() {
  sim::TheSimBus().Reset();
}

std::optional<int> ParseSimulateCount(const std::string& value) {
  const auto count = ParseToolInteger(value, 1, sim::kDemoMaxDevices);
  if (!count) return std::nullopt;
  return *count;
}

}  // namespace zek
