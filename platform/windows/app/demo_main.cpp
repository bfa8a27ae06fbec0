// zek-panel-demo.exe: the panel with two simulated devices in place of hid.dll, and
// a second window showing what their Bluetooth hosts see.
#include <windows.h>

#include <chrono>
#include <exception>
#include <memory>
#include <vector>

#include "platform/windows/app/demo_host_view.h"
#include "platform/windows/app/panel_program.h"
#include "sim/sim_hid_api.h"
#include "sim/sim_hid_port.h"

namespace {

using zek::sim::SimDevice;
using zek::sim::SimSlot;
using zek::sim::SlotLink;

constexpr std::chrono::seconds kStatusInterval{5};

std::vector<std::shared_ptr<SimDevice>> PlugDemoDevices() {
  auto first = SimDevice::Create(1);
  first->SetSlot(0, SimSlot{SlotLink::Connected, -58});
  first->SetSlot(1, SimSlot{SlotLink::Connecting, 0});
  auto second = SimDevice::Create(2);
  second->SetSlot(2, SimSlot{SlotLink::Connected, -71});
  second->SetScriptState(true, 3);
  std::vector<std::shared_ptr<SimDevice>> devices{first, second};
  for (const auto& device : devices) {
    zek::sim::TheSimBus().Plug(device);
    device->StartStatusStream({.interval = kStatusInterval, .count = 0, .numbered = false});
  }
  return devices;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    const auto devices = PlugDemoDevices();
    zek::win::DemoHostView host_view(devices);
    const int code = zek::win::RunPanelProgram(
        {.api = zek::sim::SimHidApi(), .makePort = zek::sim::MakeSimHidPortFactory()},
        [&host_view](zek::win::MainWindow& window) { host_view.Create(window.handle()); });
    for (const auto& device : devices) device->StopStatusStream();
    return code;
  } catch (const std::exception& error) {
    zek::win::ShowFatalError(error.what());
    return 1;
  }
}
