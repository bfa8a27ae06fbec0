// zek-tool's entry to the session: "[--timeout MS] [--simulate N] serve".
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/device_options.h"

#include "tools/simulated_devices.h"
#include "tools/tool_backend.h"

namespace zek {

// The command's words are the word serve.
bool IsServeCommand(const std::vector<std::string>& words);
// The session on standard input; simulated: the devices of --simulate, or null.
int RunServeCommand(const CommandLine& line, const ToolDeviceBackend& backend,
                    const SimulatedDevices* simulated, std::ostream& out, std::ostream& err);

}  // namespace zek
