/*
 * Prints what was looked for, the vendor and product IDs as four uppercase hex digits each, and
 * what an operator can check, then returns kToolNoDevice as the caller's exit code.
 */
#include "tools/no_device_hint.h"

#include <ios>
#include <ostream>

#include "core/hid_discovery.h"
#include "tools/zek_tool.h"

#ifdef __linux__
#include "platform/linux/node_access.h"
#endif

namespace zek {

int NoDeviceFound(std::ostream& err) {
  // The stream's flags and fill are saved and restored afterwards, so later output is decimal
  // again.
  const std::ios_base::fmtflags flags = err.flags();
  const char fill = err.fill('0');
  err << "zek-tool: no device found (looked for USB " << std::uppercase << std::hex;
  // A width applies only to the next value, so it is set before each ID; a value of 0x1A prints as
  // 001A.
  err.width(4);
  err << kDeviceVendorId << ':';
  err.width(4);
  err << kDeviceProductId << ")\n";
  err.flags(flags);
  err.fill(fill);
  err << "zek-tool: check that the device is plugged in (directly or through a powered hub) "
         "and that its cable carries data, not only power\n";
#ifdef __linux__
  err << "zek-tool: on Linux, check that the udev rule " << lnx::kPackagedRulePath << " (or "
      << lnx::kLocalRulePath
      << ") is installed; a device this login may not open is listed by \"zek-tool devices\" "
         "as denied, with the reason on stderr\n";
#endif
  return kToolNoDevice;
}

}  // namespace zek
