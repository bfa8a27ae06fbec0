// Where a program that drives devices outside the panel (zek-tool) finds them: the
// platform's discovery and ports (hid.dll on Windows, hidapi on Linux) or the
// simulated bus in tests. Below both the tool and the platform bindings.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/hid_discovery.h"
#include "core/hid_port.h"

namespace zek {

// Why a device's node cannot be opened for reading and writing.
struct AccessProblem {
  std::string cause;        // for the error line: the path, the reason, what to do
  bool permission = false;  // the system refuses this user, not the device its node
};

struct ToolDeviceBackend {
  DeviceEnumerator enumerate;  // empty: this build reaches no devices
  HidPortFactory makePort;
  // Starts watching for device changes; `changed` may be called on any thread
  // until the returned token is destroyed. Empty: no notifications, the tool
  // then looks again itself when a device stops answering.
  std::function<std::shared_ptr<void>(std::function<void()> changed)> watchChanges;
  // Why the node at path cannot be opened for reading and writing (no
  // permission …); nullopt when it can, or when the platform cannot tell.
  std::function<std::optional<AccessProblem>(const std::string& path)> checkAccess;
};

}  // namespace zek
