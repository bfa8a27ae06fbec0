// zek-tool's entry to the session and to --simulate: "[--timeout MS] serve" and
// "--simulate N ..." before any other argument.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "tools/simulated_devices.h"
#include "tools/tool_backend.h"

namespace zek {

// Options, then the word serve.
bool IsServeCommand(std::span<const std::string> args);
// The session on standard input; simulated: the devices of --simulate, or null.
int RunServeCommand(std::span<const std::string> args, const ToolDeviceBackend& backend,
                    const SimulatedDevices* simulated, std::ostream& out, std::ostream& err);
// args[0] is --simulate: the rest of the command on N simulated devices.
int RunSimulated(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace zek
