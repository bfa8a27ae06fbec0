// Discovery on Linux: hidapi's hidraw enumeration, narrowed to the panel devices'
// vendor collection and turned into the records the engine keeps.
#pragma once

#include "core/hid_discovery.h"
#include "platform/linux/hidapi_calls.h"

namespace zek::lnx {

// The hidraw nodes of VID 0x1A86, PID 0x2107 whose top-level collection is usage
// page 0xFF00, usage 1, in hidapi's order; strings as UTF-8, report lengths the
// fixed 61 bytes (hidraw does not report them), Handle -1.
DeviceEnumerator HidrawEnumerator(HidapiCalls calls);

}  // namespace zek::lnx
