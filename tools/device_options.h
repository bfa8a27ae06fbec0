// The options of zek-tool's device commands, which stand before the command:
//   --serial S      the device with serial number S (may repeat: several targets)
//   --all           every device attached
//   --slot N        slot 0, 1 or 2 for input commands (default: every slot)
//   --timeout MS    how long to wait for each answer, admission included
//   --screen WxH    touch positions in pixels of a W × H host screen
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tools/tool_backend.h"
#include "tools/tool_integer.h"

namespace zek {

struct DeviceOptions {
  std::optional<std::string> serial;  // the one target's serial, when one was named
  // The one target's device path, when a run over several devices names it by
  // device (serials may repeat or be empty); set by the run, never by an option.
  std::optional<std::string> path;
  std::vector<std::string> serials;  // every --serial, in order, without repeats
  bool all = false;
  std::int32_t slot = -1;  // every slot, as the panel's device node sends
  ToolWaits waits;
  std::optional<std::pair<std::int32_t, std::int32_t>> screen;  // --screen: width, height
  std::vector<std::string> command;  // the command word and its arguments
};

// nullopt for an unknown option, a missing or bad value, or no command.
std::optional<DeviceOptions> ParseDeviceOptions(std::span<const std::string> args);

// Whether the arguments name a device command (options included).
bool IsDeviceCommand(std::span<const std::string> args);

}  // namespace zek
