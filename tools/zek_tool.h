// zek-tool, the support command line, as a function so that tests run it in-process.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "tools/tool_backend.h"

namespace zek {

// The exit codes, for batch files to act on; the larger, the earlier it went wrong.
// Over several devices the run exits with the largest of theirs.
inline constexpr int kToolOk = 0;
inline constexpr int kToolRefused = 1;       // a faulty script, a dropped report, a refused device
inline constexpr int kToolBadInput = 2;      // unusable arguments, an unreadable file
inline constexpr int kToolNoDevice = 3;      // no device attached, or none with the serial named
inline constexpr int kToolNoPermission = 4;  // the device's node may not be opened

// args: the arguments after the program name, UTF-8. Writes UTF-8, one item per line.
// Device commands reach devices through backend.
int RunZekTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
               const ToolDeviceBackend& backend);
// Without a backend: the device commands find no devices.
int RunZekTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace zek
