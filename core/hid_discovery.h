// Which present HID interfaces are panel devices: each is opened briefly through
// the HidApi table to read its identity, strings and capabilities.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/hid_api.h"
#include "core/hid_device_info.h"

namespace zek {

// The USB identity of a panel device.
inline constexpr std::uint16_t kDeviceVendorId = 0x1A86;
inline constexpr std::uint16_t kDeviceProductId = 0x2107;
// Its vendor-defined top-level collection, the one the panel talks through.
inline constexpr std::uint16_t kVendorUsagePage = 0xFF00;
inline constexpr std::uint16_t kVendorUsage = 1;

inline constexpr winapi::ULONG kInputBufferCount = 64;
// One buffer serves the three string reads: 512 UTF-16 units.
inline constexpr std::size_t kStringBufferBytes = 1024;

// The matching interfaces present now, in the system's order; every failure only
// shortens the list. Every element has Handle -1.
THIDDeviceList EnumHidDevices(const HidApi& api, std::uint16_t usage_page, std::uint16_t usage);

// The discovery seam of the engine: the panel devices present now (VID, PID, the
// vendor collection), each with its path and serial number and every Handle -1.
// Windows lists them through a HidApi table, Linux through hidapi's hidraw backend.
using DeviceEnumerator = std::function<THIDDeviceList()>;

// EnumHidDevices over api for the vendor collection of panel devices.
DeviceEnumerator HidApiEnumerator(HidApi api);

// Opens one interface path (not overlapped), reads what the record holds and closes
// it. An interface that cannot be opened gives a record with only SymLink set.
THIDdeviceInfo ReadHidDeviceInfo(const HidApi& api, std::u16string_view path);

}  // namespace zek
