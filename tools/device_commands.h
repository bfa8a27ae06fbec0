// zek-tool's device commands: devices, status, config, script write/run/stop/
// restore/autorun, the input commands and the settings, on the panel's engine.
#pragma once

#include <iosfwd>
#include <string>

#include "tools/device_options.h"
#include "tools/device_session.h"
#include "tools/tool_backend.h"

namespace zek {

// options.command: a device command (IsDeviceCommand), its arguments unchecked.
int RunDeviceCommand(const DeviceOptions& options, const ToolDeviceBackend& backend,
                     std::ostream& out, std::ostream& err);

// The families, each on an opened, admitted session (options.command[0] is the word).
int RunDevicesCommand(const ToolDeviceBackend& backend, const DeviceOptions& options,
                      std::ostream& out, std::ostream& err);
int RunScriptCommand(const ToolDeviceBackend& backend, const DeviceOptions& options,
                     std::ostream& out, std::ostream& err);
int RunInputCommand(const ToolDeviceBackend& backend, const DeviceOptions& options,
                    std::ostream& out, std::ostream& err);
int RunSettingCommand(const ToolDeviceBackend& backend, const DeviceOptions& options,
                      std::ostream& out, std::ostream& err);

// What can be refused without a device (arguments, values, the script file), for
// a command about to go to several devices: kToolOk, or the exit code after
// printing why, once for all of them.
int CheckScriptCommand(const DeviceOptions& options, std::ostream& err);
int CheckInputCommand(const DeviceOptions& options, std::ostream& err);
int CheckSettingCommand(const DeviceOptions& options, std::ostream& err);

}  // namespace zek
