#include "sim/uhid/vendor_descriptor.h"

#include <gtest/gtest.h>

namespace zek::sim::uhid {
namespace {

TEST(VendorDescriptorTest, GoldenBytes) {
  const std::vector<std::uint8_t> expected = {
      0x06, 0x00, 0xFF,  // Usage Page (0xFF00, vendor)
      0x09, 0x01,        // Usage (1)
      0xA1, 0x01,        // Collection (Application)
      0x15, 0x00,        // Logical Minimum (0)
      0x26, 0xFF, 0x00,  // Logical Maximum (255)
      0x75, 0x08,        // Report Size (8 bits)
      0x95, 0x3C,        // Report Count (60)
      0x09, 0x01,        // Usage (1)
      0x81, 0x02,        // Input (Data, Variable, Absolute)
      0x95, 0x3C,        // Report Count (60)
      0x09, 0x01,        // Usage (1)
      0x91, 0x02,        // Output (Data, Variable, Absolute)
      0xC0,              // End Collection
  };
  EXPECT_EQ(VendorReportDescriptor(), expected);
}

TEST(VendorDescriptorTest, DeviceSpecAnnouncesAUsbDeviceWithItsSerial) {
  const UhidDeviceSpec spec = DeviceSpecOf(MakeSimIdentity(2));
  EXPECT_EQ(spec.name, "ZEK");
  EXPECT_EQ(spec.uniq, "ZEKSIM0002");
  EXPECT_EQ(spec.bus, 0x03);
  EXPECT_EQ(spec.vendor, 0x1A86u);
  EXPECT_EQ(spec.product, 0x2107u);
  EXPECT_EQ(spec.descriptor, VendorReportDescriptor());
  EXPECT_NE(spec.phys, DeviceSpecOf(MakeSimIdentity(3)).phys);
}

}  // namespace
}  // namespace zek::sim::uhid
