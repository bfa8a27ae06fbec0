// What discovery learns about one attached HID interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zek {

inline constexpr std::intptr_t kInvalidHandleValue = -1;

struct THIDdeviceInfo {
  std::string SymLink;  // interface path, UTF-8; the reader thread opens the device by it
  std::uint16_t UsagePage = 0;
  std::uint16_t Usage = 0;
  std::uint16_t BufferSize = 0;    // output report length incl. report ID; the read length
  std::uint16_t BufferSizeIn = 0;  // input report length incl. report ID; kept, not used
  std::intptr_t Handle = kInvalidHandleValue;  // discovery always leaves it closed
  std::uint16_t VID = 0;
  std::uint16_t PID = 0;
  std::uint16_t VersionNumber = 0;
  std::string ManufacturerString;  // UTF-8; empty when unreadable
  std::string ProductString;       // UTF-8; empty when unreadable
  std::string SerialNumberString;  // UTF-8; empty when unreadable; the device's identity
};

using THIDDeviceList = std::vector<THIDdeviceInfo>;

}  // namespace zek
