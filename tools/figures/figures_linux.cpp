// zek-hid-figures (Linux): the HID figures through hidapi on hidraw for the device
// with the given serial, and through the simulated bus in the same process.
//   zek-hid-figures SERIAL [ROUND_TRIPS] [SCRIPT_WRITES]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/hidapi_calls.h"
#include "platform/linux/hidraw_discovery.h"
#include "platform/linux/hidraw_port.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_api.h"
#include "sim/sim_hid_port.h"
#include "tools/figures/hid_figures.h"

int main(int argc, char** argv) {
  // Without a serial the program exits with 2 and prints nothing.
  if (argc < 2) return 2;
  const std::string serial = argv[1];
  // atoi yields 0 for text that is not a number, so such an argument means zero round trips.
  const int round_trips = argc > 2 ? std::atoi(argv[2]) : 200;
  const int script_writes = argc > 3 ? std::atoi(argv[3]) : 5;

  // The simulated device is measured first: it is plugged into the in-process bus and opened
  // through its own identity path.
  zek::sim::SimBus bus;
  auto device = zek::sim::SimDevice::Create(1);
  bus.Plug(device);
  zek::sim::SimHidPort sim_port(bus);
  std::puts(zek::figures::FiguresLine(
                "simulated-bus", zek::figures::MeasureHidFigures(sim_port, device->Identity().path,
                                                                 round_trips, script_writes))
                .c_str());

  const zek::lnx::HidapiCalls calls = zek::lnx::SystemHidapiCalls();
  // Only the first device carrying the serial is measured. Exit code 0 follows even when the
  // measurement failed, because its error is part of the printed line.
  for (const auto& info : zek::lnx::HidrawEnumerator(calls)()) {
    if (info.SerialNumberString != serial) continue;
    zek::lnx::HidrawPort port(calls);
    std::puts(zek::figures::FiguresLine(
                  "linux-hidapi",
                  zek::figures::MeasureHidFigures(port, info.SymLink, round_trips, script_writes))
                  .c_str());
    return 0;
  }
  // No attached device carries the serial.
  std::printf("linux-hidapi error: no device %s\n", serial.c_str());
  return 1;
}
