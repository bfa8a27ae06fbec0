/*
 * Builds the tool's device backend on the simulated bus; watchChanges installs the bus's change
 * listener and returns a handle whose deleter clears it, so dropping the handle stops the
 * notifications.
 */
#include "tools/tests/sim_tool_backend.h"

#include "sim/sim_hid_api.h"
#include "sim/sim_hid_port.h"

namespace zek::tooltest {

ToolDeviceBackend SimToolBackend() {
  ToolDeviceBackend backend;
  backend.enumerate = HidApiEnumerator(sim::SimHidApi());
  backend.makePort = sim::MakeSimHidPortFactory();
  backend.watchChanges = [](std::function<void()> changed) -> std::shared_ptr<void> {
    sim::TheSimBus().SetChangeListener(std::move(changed));
    return std::shared_ptr<void>(nullptr,
                                 [](void*) { sim::TheSimBus().SetChangeListener(nullptr); });
  };
  return backend;
}

}  // namespace zek::tooltest
