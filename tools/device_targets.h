// Several devices at once: --serial given more than once, or --all. Each device
// found is a target of its own, named by its path (serials may repeat or be
// empty). The command runs on every target in parallel, each on its own engine
// and thread; each target's lines are printed after it ends, every line prefixed
// "SERIAL: ", or "SERIAL#N: " with the device's place in discovery order when the
// serial does not tell it apart, and the exit code is the worst of the targets'.
#pragma once

#include <functional>
#include <iosfwd>

#include "tools/device_options.h"
#include "tools/tool_backend.h"

namespace zek {

// One target's run: options.path names it (options.serial when no device has it).
using TargetRun = std::function<int(const ToolDeviceBackend& backend, const DeviceOptions& options,
                                    std::ostream& out, std::ostream& err)>;

bool NamesSeveralTargets(const DeviceOptions& options);
// One --serial that more than one attached device carries: each is a target.
bool SerialNamesSeveralDevices(const ToolDeviceBackend& backend, const DeviceOptions& options);

// With exactly one target found, run on it alone and its output exactly as
// without these options.
int RunOnTargets(const ToolDeviceBackend& backend, const DeviceOptions& options,
                 const TargetRun& run, std::ostream& out, std::ostream& err);

}  // namespace zek
