// Helpers shared by the emulated-HID tests.
#pragma once

#include <cstdint>
#include <vector>

#include "emulhid/report_bytes.h"

namespace zek::test {

// As a vector, so that a failing comparison prints every byte.
inline std::vector<std::uint8_t> Bytes(const ReportBytes& report) {
  return {report.span().begin(), report.span().end()};
}

}  // namespace zek::test
