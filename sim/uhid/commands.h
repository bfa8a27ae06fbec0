// The program's command line and its control commands, one per line on stdin:
//   unplug <n>   destroy device n's kernel device (UHID_DESTROY)
//   plug <n>     create it again (UHID_CREATE2); the device keeps its state
//   fault <n> <f>  device n misbehaves from now on as f says: none, silent (answers
//                nothing), counterfeit (wrong authentication text), bad-check
//                (every message's check byte off)
//   quit         unplug every device and end
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zek::sim::uhid {

// --device <n>[:counterfeit]: identity number n, optionally answering
// authentication with the wrong text. --devices <N>: identity numbers 1 … N.
// Each number at most once; kMaxDevices in all.
struct DeviceOption {
  int number = 0;
  bool counterfeit = false;
};

// As many devices as the demo and a rack of dongles: --devices N plugs 1 … N.
inline constexpr int kMaxDevices = 32;

struct ProgramOptions {
  std::string logPath;
  std::vector<DeviceOption> devices;
};

// argv without the program name. nullopt with `error` set when malformed.
std::optional<ProgramOptions> ParseOptions(const std::vector<std::string>& args,
                                           std::string& error);

enum class ControlVerb { Plug, Unplug, Fault, Quit };

enum class DeviceFault { None, Silent, Counterfeit, BadCheckBytes };

struct ControlCommand {
  ControlVerb verb{};
  int number = 0;                         // Plug, Unplug, Fault
  DeviceFault fault = DeviceFault::None;  // Fault
};

// nullopt for anything else (blank lines included).
std::optional<ControlCommand> ParseControl(std::string_view line);

}  // namespace zek::sim::uhid
