// zek-tool's devices on Linux: hidapi's hidraw discovery and ports, the udev
// hot-plug monitor, and the permission check of a node.
#pragma once

#include "core/device_backend.h"
#include "platform/linux/hidapi_calls.h"
#include "platform/linux/node_access.h"
#include "platform/linux/udev_calls.h"

namespace zek::lnx {

ToolDeviceBackend LinuxToolBackend(HidapiCalls hidapi = SystemHidapiCalls(),
                                   UdevCalls udev = SystemUdevCalls(),
                                   NodeOpenProbe probe = SystemNodeOpenProbe,
                                   PermissionInspect inspect = SystemPermissionInspect);

}  // namespace zek::lnx
