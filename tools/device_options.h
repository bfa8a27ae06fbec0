// The options of zek-tool's device commands, before or after the command's words:
//   --serial S      the device with serial number S (may repeat: several targets)
//   --all           every device attached
//   --slot N        slot 0, 1 or 2 for input commands (default: every slot)
//   --timeout MS    how long to wait for each answer, admission included
//   --screen WxH    touch positions in pixels of a W × H host screen
//   --simulate N    N simulated devices inside the process instead of real ones
//   --hold MS       tap: how long the contact is held
//   --ms N          swipe: how long the move takes
//   --              ends the options: every argument after it is a word
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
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
  // Told the device's Bluetooth name once it is admitted, when a run over several
  // devices labels the lines with it; set by the run, never by an option.
  std::function<void(const std::string& name)> admitted;
  std::vector<std::string> serials;  // every --serial, in order, without repeats
  bool all = false;
  std::int32_t slot = -1;  // every slot, as the panel's device node sends
  ToolWaits waits;
  std::optional<std::pair<std::int32_t, std::int32_t>> screen;  // --screen: width, height
  std::optional<int> simulate;            // --simulate: how many simulated devices
  std::optional<std::int32_t> gestureMs;  // --hold of tap, --ms of swipe
  std::vector<std::string> command;       // the command word and its arguments
};

// The arguments split into options and the command's words, wherever the options
// stand. The words are not checked here; the options are.
struct CommandLine {
  DeviceOptions options;
  std::vector<std::string> given;  // every option named, in order ("--all", "--serial" …)
  std::string error;               // why the options cannot be used; empty when they can
};
CommandLine SplitCommandLine(std::span<const std::string> args);

inline constexpr std::string_view kTimeoutOption = "--timeout";
inline constexpr std::string_view kSimulateOption = "--simulate";

// How a refusal names the command: "status", "script check", "set vidpid".
std::string CommandName(const std::vector<std::string>& words);

// Whether the words name a device command ("script" with a device subcommand).
bool IsDeviceCommand(const std::vector<std::string>& words);

}  // namespace zek
