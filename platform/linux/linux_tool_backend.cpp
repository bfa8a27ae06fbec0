/*
 * Assembles zek-tool's Linux backend from the hidraw enumerator, port factory, udev monitor and
 * node check, each capturing its call tables or probes by value.
 */
#include "platform/linux/linux_tool_backend.h"

#include <memory>

#include "platform/linux/hidraw_discovery.h"
#include "platform/linux/hidraw_monitor.h"
#include "platform/linux/hidraw_port.h"

namespace zek::lnx {

ToolDeviceBackend LinuxToolBackend(HidapiCalls hidapi, UdevCalls udev, NodeOpenProbe probe,
                                   PermissionInspect inspect) {
  ToolDeviceBackend backend;
  backend.enumerate = HidrawEnumerator(hidapi);
  backend.makePort = HidrawPortFactory(hidapi);
  // Each call starts a new monitor thread. Dropping the returned pointer runs the monitor's
  // destructor, which stops that thread.
  backend.watchChanges = [udev](std::function<void()> changed) -> std::shared_ptr<void> {
    return std::make_shared<HidrawMonitor>(udev, std::move(changed));
  };
  backend.checkAccess = [probe, inspect](const std::string& path) {
    return CheckNodeAccess(path, probe, inspect);
  };
  return backend;
}

}  // namespace zek::lnx
