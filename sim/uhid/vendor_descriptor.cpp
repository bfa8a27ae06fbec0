#include "sim/uhid/vendor_descriptor.h"

#include "protocol/hid_report.h"

namespace zek::sim::uhid {

namespace {

// Short items: tag and type in the high bits, data size in the low two bits.
constexpr std::uint8_t kUsagePage16 = 0x06;
constexpr std::uint8_t kUsage8 = 0x09;
constexpr std::uint8_t kCollection8 = 0xA1;
constexpr std::uint8_t kEndCollection = 0xC0;
constexpr std::uint8_t kLogicalMinimum8 = 0x15;
constexpr std::uint8_t kLogicalMaximum16 = 0x26;
constexpr std::uint8_t kReportSize8 = 0x75;
constexpr std::uint8_t kReportCount8 = 0x95;
constexpr std::uint8_t kInput8 = 0x81;
constexpr std::uint8_t kOutput8 = 0x91;

constexpr std::uint8_t kApplicationCollection = 0x01;
constexpr std::uint8_t kDataVariableAbsolute = 0x02;
constexpr std::uint8_t kBitsPerByte = 8;

std::uint8_t Low(std::uint16_t value) {
  return static_cast<std::uint8_t>(value & 0xFF);
}
std::uint8_t High(std::uint16_t value) {
  return static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

std::vector<std::uint8_t> VendorReportDescriptor() {
  constexpr auto kCount = static_cast<std::uint8_t>(kReportDataSize);
  return {
      kUsagePage16,
      Low(kVendorUsagePage),
      High(kVendorUsagePage),  // vendor page
      kUsage8,
      Low(kVendorUsage),  //
      kCollection8,
      kApplicationCollection,  //
      kLogicalMinimum8,
      0x00,  // bytes 0 …
      kLogicalMaximum16,
      0xFF,
      0x00,  // … 255
      kReportSize8,
      kBitsPerByte,  //
      kReportCount8,
      kCount,  // 60 input bytes
      kUsage8,
      Low(kVendorUsage),  //
      kInput8,
      kDataVariableAbsolute,  //
      kReportCount8,
      kCount,  // 60 output bytes
      kUsage8,
      Low(kVendorUsage),  //
      kOutput8,
      kDataVariableAbsolute,  //
      kEndCollection,
  };
}

UhidDeviceSpec DeviceSpecOf(const SimDeviceIdentity& identity) {
  UhidDeviceSpec spec;
  spec.name = kUhidProductName;
  spec.phys = "zek-sim-uhid/" + identity.serialNumber;
  spec.uniq = identity.serialNumber;
  spec.bus = kBusUsb;
  spec.vendor = identity.vendorId;
  spec.product = identity.productId;
  spec.version = identity.versionNumber;
  spec.descriptor = VendorReportDescriptor();
  return spec;
}

}  // namespace zek::sim::uhid
