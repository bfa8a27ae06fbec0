// zek-hid-figures.exe: the HID figures through hid.dll (Wine's HID stack under
// the end-to-end guest) for the device with the given serial.
//   zek-hid-figures.exe SERIAL [ROUND_TRIPS] [SCRIPT_WRITES]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/hid_discovery.h"
#include "platform/windows/io/load_hid_api.h"
#include "platform/windows/io/win_hid_port.h"
#include "sim/sim_device.h"
#include "tools/figures/hid_figures.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string serial = argv[1];
  const int round_trips = argc > 2 ? std::atoi(argv[2]) : 200;
  const int script_writes = argc > 3 ? std::atoi(argv[3]) : 5;
  const zek::win::HidLibraries libraries;
  const auto list =
      zek::EnumHidDevices(libraries.Api(), zek::sim::kVendorUsagePage, zek::sim::kVendorUsage);
  for (const auto& info : list) {
    if (info.SerialNumberString != serial) continue;
    const auto port = zek::win::WinHidPortFactory(libraries.Api())();
    std::puts(zek::figures::FiguresLine(
                  "wine-hid.dll",
                  zek::figures::MeasureHidFigures(*port, info.SymLink, round_trips, script_writes))
                  .c_str());
    std::fflush(stdout);
    return 0;
  }
  std::printf("wine-hid.dll error: no device %s\n", serial.c_str());
  std::fflush(stdout);
  return 1;
}
