// zek-tool, the support command line, as a function so that tests run it in-process.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "tools/tool_backend.h"

namespace zek {

inline constexpr int kToolOk = 0;
inline constexpr int kToolRefused = 1;   // a faulty script, a dropped report, a refused device
inline constexpr int kToolBadInput = 2;  // unusable arguments, an unreadable file

// args: the arguments after the program name, UTF-8. Writes UTF-8, one item per line.
// Device commands reach devices through backend.
int RunZekTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
               const ToolDeviceBackend& backend);
// Without a backend: the device commands find no devices.
int RunZekTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace zek
