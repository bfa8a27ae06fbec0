// The /dev/uhid character device's events, encoded and decoded as byte images.
// Every read and write on /dev/uhid carries one event: a 32-bit type, then the
// payload of that type (the kernel's struct is packed, host byte order). Only the
// fields this program uses are named here.
//
// Event image (offsets from the start of the event):
//   offset  width  meaning
//   0       4      type (UhidEventType)
//   4       …      payload, by type:
// UHID_CREATE2 payload:
//   0       128    name, NUL-terminated
//   128     64     phys, NUL-terminated
//   192     64     uniq (the serial number), NUL-terminated
//   256     2      report descriptor size
//   258     2      bus (BUS_USB = 3)
//   260     4      vendor
//   264     4      product
//   268     4      version
//   272     4      country
//   276     4096   report descriptor
// UHID_INPUT2 payload:   0 size (2) | 2 data (4096)
// UHID_OUTPUT payload:   0 data (4096) | 4096 size (2) | 4098 report type (1)
// UHID_GET_REPORT:       0 id (4) | 4 report number (1) | 5 report type (1)
// UHID_GET_REPORT_REPLY: 0 id (4) | 4 error (2) | 6 size (2) | 8 data (4096)
// UHID_SET_REPORT:       0 id (4) | 4 report number (1) | 5 report type (1) | 6 size (2) | 8 data
// UHID_SET_REPORT_REPLY: 0 id (4) | 4 error (2)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zek::sim::uhid {

enum class UhidEventType : std::uint32_t {
  Destroy = 1,
  Start = 2,
  Stop = 3,
  Open = 4,
  Close = 5,
  Output = 6,
  GetReport = 9,
  GetReportReply = 10,
  Create2 = 11,
  Input2 = 12,
  SetReport = 13,
  SetReportReply = 14,
};

inline constexpr std::size_t kUhidDataMax = 4096;
inline constexpr std::size_t kUhidPayloadOffset = 4;
// The largest payload is UHID_CREATE2's; the payload union is rounded up to 8
// bytes (UHID_START carries a 64-bit field), and every event image is this long.
inline constexpr std::size_t kUhidCreate2Size = 276 + kUhidDataMax;
inline constexpr std::size_t kUhidPayloadAlignment = 8;
inline constexpr std::size_t kUhidEventSize =
    kUhidPayloadOffset +
    (kUhidCreate2Size + kUhidPayloadAlignment - 1) / kUhidPayloadAlignment * kUhidPayloadAlignment;
inline constexpr std::uint16_t kBusUsb = 0x03;

using UhidEvent = std::array<std::uint8_t, kUhidEventSize>;

struct UhidDeviceSpec {
  std::string name;
  std::string phys;
  std::string uniq;
  std::uint16_t bus = kBusUsb;
  std::uint32_t vendor = 0;
  std::uint32_t product = 0;
  std::uint32_t version = 0;
  std::vector<std::uint8_t> descriptor;  // at most kUhidDataMax bytes
};

// Strings longer than their field are cut, keeping the terminating NUL.
UhidEvent EncodeCreate2(const UhidDeviceSpec& spec);
UhidEvent EncodeDestroy();
// data: at most kUhidDataMax bytes (longer is cut).
UhidEvent EncodeInput2(std::span<const std::uint8_t> data);
UhidEvent EncodeGetReportReply(std::uint32_t id, std::uint16_t error);
UhidEvent EncodeSetReportReply(std::uint32_t id, std::uint16_t error);

// What the kernel sends, as far as this program acts on it.
struct UhidReceived {
  UhidEventType type{};
  std::vector<std::uint8_t> data;  // UHID_OUTPUT: the report's bytes
  std::uint8_t reportType = 0;     // UHID_OUTPUT
  std::uint32_t requestId = 0;     // UHID_GET_REPORT, UHID_SET_REPORT
};

// bytes: one read from /dev/uhid. False when too short for its type or its sizes
// are out of range.
bool DecodeEvent(std::span<const std::uint8_t> bytes, UhidReceived& event);

}  // namespace zek::sim::uhid
