// zek-tool's device backend on the simulated bus: the real discovery code over the
// simulated HID calls, simulated ports, and the bus's plug/unplug notifications.
#pragma once

#include "tools/tool_backend.h"

namespace zek::tooltest {

ToolDeviceBackend SimToolBackend();

}  // namespace zek::tooltest
