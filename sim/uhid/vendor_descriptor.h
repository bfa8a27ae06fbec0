// The simulated device's HID report descriptor and how it is announced to the
// kernel: one vendor collection with a 60-byte input and a 60-byte output report,
// no report IDs, so that Windows shows 61-byte reports with ID 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim_device.h"
#include "sim/uhid/uhid_event.h"

namespace zek::sim::uhid {

inline constexpr const char* kUhidProductName = "ZEK";

std::vector<std::uint8_t> VendorReportDescriptor();

// The UHID_CREATE2 fields for a device: USB bus, its VID/PID, serial as uniq.
UhidDeviceSpec DeviceSpecOf(const SimDeviceIdentity& identity);

}  // namespace zek::sim::uhid
