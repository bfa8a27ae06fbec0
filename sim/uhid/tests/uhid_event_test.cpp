// The event images against the kernel's own declaration of struct uhid_event
// (linux-libc-dev), and back through the decoder.
#include "sim/uhid/uhid_event.h"

#include <gtest/gtest.h>
#include <linux/uhid.h>

#include <cstddef>
#include <cstring>

namespace zek::sim::uhid {
namespace {

// Each enum value must equal the kernel's constant, because the type field is written and compared
// as a raw 32-bit number.
TEST(UhidEventTest, TypesAndSizeMatchTheKernelHeader) {
  EXPECT_EQ(static_cast<std::uint32_t>(UhidEventType::Create2), UHID_CREATE2);
  EXPECT_EQ(static_cast<std::uint32_t>(UhidEventType::Destroy), UHID_DESTROY);
  EXPECT_EQ(static_cast<std::uint32_t>(UhidEventType::Input2), UHID_INPUT2);
  EXPECT_EQ(static_cast<std::uint32_t>(UhidEventType::Output), UHID_OUTPUT);
  EXPECT_EQ(static_cast<std::uint32_t>(UhidEventType::Open), UHID_OPEN);
  EXPECT_EQ(static_cast<std::uint32_t>(UhidEventType::Close), UHID_CLOSE);
  EXPECT_EQ(static_cast<std::uint32_t>(UhidEventType::GetReport), UHID_GET_REPORT);
  EXPECT_EQ(static_cast<std::uint32_t>(UhidEventType::GetReportReply), UHID_GET_REPORT_REPLY);
  EXPECT_EQ(static_cast<std::uint32_t>(UhidEventType::SetReport), UHID_SET_REPORT);
  EXPECT_EQ(static_cast<std::uint32_t>(UhidEventType::SetReportReply), UHID_SET_REPORT_REPLY);
  // 4 + (276 + 4096 = 4372, rounded up to 8 = 4376) = 4380 bytes. Every read and write on
  // /dev/uhid moves one image of this size.
  EXPECT_EQ(kUhidEventSize, sizeof(uhid_event));
}

TEST(UhidEventTest, Create2FieldsSitWhereTheKernelReadsThem) {
  const UhidDeviceSpec spec{.name = "ZEK",
                            .phys = "phys/1",
                            .uniq = "ZEKSIM0001",
                            .bus = kBusUsb,
                            .vendor = 0x1A86,
                            .product = 0x2107,
                            .version = 0x0100,
                            .descriptor = {0x06, 0x00, 0xFF, 0xC0}};
  const UhidEvent image = EncodeCreate2(spec);
  uhid_event event;
  // Reading the image through the kernel's own struct checks every offset constant: a wrong one
  // shows up as a wrong field here.
  std::memcpy(&event, image.data(), sizeof event);
  EXPECT_EQ(event.type, UHID_CREATE2);
  EXPECT_STREQ(reinterpret_cast<const char*>(event.u.create2.name), "ZEK");
  EXPECT_STREQ(reinterpret_cast<const char*>(event.u.create2.phys), "phys/1");
  EXPECT_STREQ(reinterpret_cast<const char*>(event.u.create2.uniq), "ZEKSIM0001");
  EXPECT_EQ(event.u.create2.rd_size, 4);
  // kBusUsb is 3.
  EXPECT_EQ(event.u.create2.bus, 3);
  EXPECT_EQ(event.u.create2.vendor, 0x1A86u);
  EXPECT_EQ(event.u.create2.product, 0x2107u);
  EXPECT_EQ(event.u.create2.version, 0x0100u);
  // Country is never written, so it stays 0 from the zeroed image.
  EXPECT_EQ(event.u.create2.country, 0u);
  EXPECT_EQ(event.u.create2.rd_data[0], 0x06);
  EXPECT_EQ(event.u.create2.rd_data[3], 0xC0);
  // Only rd_size bytes of the descriptor are copied, so the byte after them is still 0.
  EXPECT_EQ(event.u.create2.rd_data[4], 0x00);
}

TEST(UhidEventTest, OverlongNamesAreCutWithTheirTerminatorKept) {
  const UhidEvent image =
      EncodeCreate2({.name = "", .phys = "", .uniq = std::string(100, 'S'), .descriptor = {}});
  uhid_event event;
  std::memcpy(&event, image.data(), sizeof event);
  // 100 characters in a 64-byte field become 63 characters and a NUL.
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(event.u.create2.uniq)),
            sizeof(event.u.create2.uniq) - 1);
  EXPECT_EQ(event.u.create2.rd_size, 0);  // the bytes after uniq stay untouched
}

TEST(UhidEventTest, Input2CarriesSizeAndData) {
  const std::uint8_t data[] = {0x34, 0x02, 0xAA, 0xBB};
  // The span size, 4, becomes the size field, and the bytes follow it.
  const UhidEvent image = EncodeInput2(data);
  uhid_event event;
  std::memcpy(&event, image.data(), sizeof event);
  EXPECT_EQ(event.type, UHID_INPUT2);
  EXPECT_EQ(event.u.input2.size, 4);
  EXPECT_EQ(event.u.input2.data[0], 0x34);
  EXPECT_EQ(event.u.input2.data[3], 0xBB);
}

TEST(UhidEventTest, RepliesCarryTheRequestIdAndError) {
  // Both reply kinds put the id at payload offset 0 and the error at offset 4, so one loop checks
  // both.
  for (const bool get : {true, false}) {
    SCOPED_TRACE(get ? "get" : "set");
    const UhidEvent image = get ? EncodeGetReportReply(77, 5) : EncodeSetReportReply(77, 5);
    uhid_event event;
    std::memcpy(&event, image.data(), sizeof event);
    EXPECT_EQ(event.type, get ? UHID_GET_REPORT_REPLY : UHID_SET_REPORT_REPLY);
    EXPECT_EQ(get ? event.u.get_report_reply.id : event.u.set_report_reply.id, 77u);
    EXPECT_EQ(get ? event.u.get_report_reply.err : event.u.set_report_reply.err, 5);
  }
}

// Builds an output event the way the kernel lays it out, through its own struct, so the decoder is
// tested against real offsets rather than its own encoder.
UhidEvent KernelOutput(std::uint16_t size, std::uint8_t first) {
  uhid_event event{};
  event.type = UHID_OUTPUT;
  event.u.output.size = size;
  event.u.output.data[0] = first;
  event.u.output.rtype = UHID_OUTPUT_REPORT;
  UhidEvent image{};
  std::memcpy(image.data(), &event, sizeof event);
  return image;
}

TEST(UhidEventTest, DecodesAnOutputReportAsTheKernelWritesIt) {
  const UhidEvent image = KernelOutput(61, 0x00);
  UhidReceived received;
  // The decoded data holds exactly the 61 bytes that the size field names, not the full 4096-byte
  // array.
  ASSERT_TRUE(DecodeEvent(image, received));
  EXPECT_EQ(received.type, UhidEventType::Output);
  EXPECT_EQ(received.data.size(), 61u);
  EXPECT_EQ(received.reportType, UHID_OUTPUT_REPORT);
}

TEST(UhidEventTest, DecodesTheRequestIdOfReportRequests) {
  uhid_event event{};
  event.type = UHID_GET_REPORT;
  // Distinct values in each byte catch a wrong offset or a wrong byte order.
  event.u.get_report.id = 0x01020304;
  UhidEvent image{};
  std::memcpy(image.data(), &event, sizeof event);
  UhidReceived received;
  ASSERT_TRUE(DecodeEvent(image, received));
  EXPECT_EQ(received.requestId, 0x01020304u);
}

TEST(UhidEventTest, RefusesShortAndOutOfRangeEvents) {
  UhidReceived received;
  // 4097 exceeds kUhidDataMax, so the event is refused even though the image is full length.
  const UhidEvent oversized = KernelOutput(kUhidDataMax + 1, 0);
  EXPECT_FALSE(DecodeEvent(oversized, received));
  const UhidEvent output = KernelOutput(61, 0);
  EXPECT_FALSE(DecodeEvent(std::span(output).first(100), received));  // size field cut off
  EXPECT_FALSE(DecodeEvent(std::span(output).first(3), received));    // no whole type
}

}  // namespace
}  // namespace zek::sim::uhid
