// The two byte images that cross the USB link: one input report's data as the
// reader hands it on, and a whole 61-byte report as written or read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zek {

inline constexpr std::size_t kReportDataSize = 60;               // data bytes after the report ID
inline constexpr std::size_t kReportSize = kReportDataSize + 1;  // report ID + data

// THIDbuffer: the data part of one report (no report ID).
using THIDbuffer = std::array<std::uint8_t, kReportDataSize>;

// THIDreport: a whole report. Byte 0 is the report ID (0: the device uses no
// numbered reports), bytes 1 … 60 the data.
using THIDreport = std::array<std::uint8_t, kReportSize>;

}  // namespace zek
