/*
 * Builds and parses /dev/uhid event images as plain byte arrays. Each encoder starts from a zeroed
 * image with the 32-bit type at offset 0, then stores fields at fixed payload offsets in host byte
 * order with memcpy. DecodeEvent goes the other way for the few types the presenter acts on, and
 * for each type it checks that the read was long enough before loading anything. Because the
 * images start zeroed, fields that are never written, such as country, read as 0, and the string
 * fields keep a terminating NUL.
 */
#include "sim/uhid/uhid_event.h"

#include <algorithm>
#include <cstring>

namespace zek::sim::uhid {

namespace {

// A read shorter than this cannot even hold the type.
constexpr std::size_t kTypeWidth = 4;

// UHID_CREATE2 payload offsets.
constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kNameWidth = 128;
constexpr std::size_t kPhysOffset = 128;
constexpr std::size_t kPhysWidth = 64;
constexpr std::size_t kUniqOffset = 192;
constexpr std::size_t kUniqWidth = 64;
constexpr std::size_t kDescriptorSizeOffset = 256;
constexpr std::size_t kBusOffset = 258;
constexpr std::size_t kVendorOffset = 260;
constexpr std::size_t kProductOffset = 264;
constexpr std::size_t kVersionOffset = 268;
// Bytes 272 to 275 hold country, which is never written and so stays 0.
constexpr std::size_t kDescriptorOffset = 276;

// UHID_INPUT2 payload offsets.
constexpr std::size_t kInputSizeOffset = 0;
constexpr std::size_t kInputDataOffset = 2;

// UHID_OUTPUT payload offsets.
constexpr std::size_t kOutputDataOffset = 0;
// The size comes after the whole 4096-byte data array, whatever the report's length.
constexpr std::size_t kOutputSizeOffset = kUhidDataMax;
constexpr std::size_t kOutputReportTypeOffset = kUhidDataMax + 2;

// UHID_GET_REPORT / UHID_SET_REPORT and their replies.
constexpr std::size_t kRequestIdOffset = 0;
constexpr std::size_t kReplyErrorOffset = 4;
// id (4) + report number (1) + report type (1).
constexpr std::size_t kGetReportSize = 6;
// id (4) + report number (1) + report type (1) + size (2), before the data.
constexpr std::size_t kSetReportHeaderSize = 8;

// Host byte order, as the kernel's struct has it.
template <typename T>
void Store(UhidEvent& event, std::size_t offset, T value) {
  // memcpy stores at any offset without alignment or aliasing trouble and keeps host byte order,
  // which is what the kernel's struct uses.
  std::memcpy(event.data() + offset, &value, sizeof value);
}

template <typename T>
T Load(std::span<const std::uint8_t> bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

UhidEvent Start(UhidEventType type) {
  UhidEvent event{};
  // Value-initialisation zeroes the whole image, so each encoder writes only the fields that
  // differ from 0.
  Store(event, 0, static_cast<std::uint32_t>(type));
  return event;
}

void StoreText(UhidEvent& event, std::size_t offset, std::size_t width, const std::string& text) {
  // Copying at most width - 1 bytes leaves the field's last byte at its zero, so the NUL always
  // survives. For example, 100 characters into the 64-byte uniq copies 63.
  std::memcpy(event.data() + offset, text.data(), std::min(text.size(), width - 1));
}

}  // namespace

UhidEvent EncodeCreate2(const UhidDeviceSpec& spec) {
  UhidEvent event = Start(UhidEventType::Create2);
  constexpr std::size_t p = kUhidPayloadOffset;
  StoreText(event, p + kNameOffset, kNameWidth, spec.name);
  StoreText(event, p + kPhysOffset, kPhysWidth, spec.phys);
  StoreText(event, p + kUniqOffset, kUniqWidth, spec.uniq);
  // A descriptor longer than 4096 bytes is cut, and the stored size matches the bytes that are
  // copied.
  const std::size_t size = std::min(spec.descriptor.size(), kUhidDataMax);
  Store(event, p + kDescriptorSizeOffset, static_cast<std::uint16_t>(size));
  Store(event, p + kBusOffset, spec.bus);
  Store(event, p + kVendorOffset, spec.vendor);
  Store(event, p + kProductOffset, spec.product);
  Store(event, p + kVersionOffset, spec.version);
  std::copy_n(spec.descriptor.begin(), size, event.begin() + p + kDescriptorOffset);
  return event;
}

UhidEvent EncodeDestroy() {
  return Start(UhidEventType::Destroy);
}

UhidEvent EncodeInput2(std::span<const std::uint8_t> data) {
  UhidEvent event = Start(UhidEventType::Input2);
  const std::size_t size = std::min(data.size(), kUhidDataMax);
  Store(event, kUhidPayloadOffset + kInputSizeOffset, static_cast<std::uint16_t>(size));
  // The data starts after the 2-byte size, and only size bytes are copied.
  std::copy_n(data.begin(), size, event.begin() + kUhidPayloadOffset + kInputDataOffset);
  return event;
}

UhidEvent EncodeGetReportReply(std::uint32_t id, std::uint16_t error) {
  UhidEvent event = Start(UhidEventType::GetReportReply);
  Store(event, kUhidPayloadOffset + kRequestIdOffset, id);
  Store(event, kUhidPayloadOffset + kReplyErrorOffset, error);
  return event;
}

UhidEvent EncodeSetReportReply(std::uint32_t id, std::uint16_t error) {
  UhidEvent event = Start(UhidEventType::SetReportReply);
  Store(event, kUhidPayloadOffset + kRequestIdOffset, id);
  Store(event, kUhidPayloadOffset + kReplyErrorOffset, error);
  return event;
}

bool DecodeEvent(std::span<const std::uint8_t> bytes, UhidReceived& event) {
  if (bytes.size() < kTypeWidth) return false;
  // Resetting first keeps fields from an earlier decode out of this result.
  event = {};
  event.type = static_cast<UhidEventType>(Load<std::uint32_t>(bytes, 0));
  // At least 4 bytes are present, so this subspan is valid, though it may be empty for a bare
  // type.
  const auto payload = bytes.subspan(kUhidPayloadOffset);
  switch (event.type) {
    case UhidEventType::Output: {
      // The payload must reach the report-type byte at offset 4098, which means at least 4099
      // bytes.
      if (payload.size() <= kOutputReportTypeOffset) return false;
      const auto size = Load<std::uint16_t>(payload, kOutputSizeOffset);
      // The size is checked against 4096 before the copy, so the copy stays inside the data array
      // that the length check guaranteed.
      if (size > kUhidDataMax) return false;
      event.data.assign(payload.begin() + kOutputDataOffset,
                        payload.begin() + kOutputDataOffset + size);
      event.reportType = payload[kOutputReportTypeOffset];
      return true;
    }
    case UhidEventType::GetReport:
      if (payload.size() < kGetReportSize) return false;
      event.requestId = Load<std::uint32_t>(payload, kRequestIdOffset);
      return true;
    case UhidEventType::SetReport:
      if (payload.size() < kSetReportHeaderSize) return false;
      event.requestId = Load<std::uint32_t>(payload, kRequestIdOffset);
      return true;
    // Open, Close and other types carry nothing that is read here, and they are accepted with only
    // the type set. A type number outside the enum also lands here.
    default:
      return true;
  }
}

}  // namespace zek::sim::uhid
