#include "sim/uhid/commands.h"

#include <charconv>
#include <sstream>
#include <string>

namespace zek::sim::uhid {

namespace {

constexpr std::string_view kCounterfeitSuffix = ":counterfeit";
// Identity numbers make the serial's four digits.
constexpr int kMaxDeviceNumber = 9999;
constexpr char kUsage[] =
    "usage: zek-sim-uhid --log FILE [--devices N] [--device N[:counterfeit]] ...";

std::optional<int> DeviceNumber(std::string_view text) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (number < 1 || number > kMaxDeviceNumber) return std::nullopt;
  return number;
}

std::optional<DeviceFault> FaultNamed(std::string_view name) {
  if (name == "none") return DeviceFault::None;
  if (name == "silent") return DeviceFault::Silent;
  if (name == "counterfeit") return DeviceFault::Counterfeit;
  if (name == "bad-check") return DeviceFault::BadCheckBytes;
  return std::nullopt;
}

std::optional<DeviceOption> ParseDevice(std::string_view text) {
  DeviceOption device;
  if (text.ends_with(kCounterfeitSuffix)) {
    device.counterfeit = true;
    text.remove_suffix(kCounterfeitSuffix.size());
  }
  const std::optional<int> number = DeviceNumber(text);
  if (!number) return std::nullopt;
  device.number = *number;
  return device;
}

}  // namespace

std::optional<ProgramOptions> ParseOptions(const std::vector<std::string>& args,
                                           std::string& error) {
  ProgramOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (i + 1 >= args.size() || (arg != "--log" && arg != "--device" && arg != "--devices")) {
      error = "unknown or incomplete option: " + arg;
      return std::nullopt;
    }
    const std::string& value = args[++i];
    if (arg == "--log") {
      options.logPath = value;
      continue;
    }
    std::vector<DeviceOption> added;
    if (arg == "--devices") {
      const std::optional<int> count = DeviceNumber(value);
      if (!count || *count > kMaxDevices) {
        error = "malformed device count (1 to " + std::to_string(kMaxDevices) + "): " + value;
        return std::nullopt;
      }
      for (int number = 1; number <= *count; ++number) added.push_back({.number = number});
    } else {
      const std::optional<DeviceOption> device = ParseDevice(value);
      if (!device) {
        error = "malformed device: " + value;
        return std::nullopt;
      }
      added.push_back(*device);
    }
    for (const DeviceOption& device : added) {
      for (const DeviceOption& other : options.devices) {
        if (other.number == device.number) {
          error = "device given twice: " + std::to_string(device.number);
          return std::nullopt;
        }
      }
      options.devices.push_back(device);
    }
  }
  if (options.devices.size() > static_cast<std::size_t>(kMaxDevices)) {
    error = "more than " + std::to_string(kMaxDevices) + " devices";
    return std::nullopt;
  }
  if (options.logPath.empty() || options.devices.empty()) {
    error = kUsage;
    return std::nullopt;
  }
  return options;
}

std::optional<ControlCommand> ParseControl(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::string verb;
  std::string argument;
  std::string fault_name;
  std::string extra;
  in >> verb >> argument >> fault_name >> extra;
  if (!extra.empty()) return std::nullopt;
  if (verb == "quit" && argument.empty()) return ControlCommand{ControlVerb::Quit};
  const std::optional<int> number = DeviceNumber(argument);
  if (!number) return std::nullopt;
  if (verb == "fault") {
    const std::optional<DeviceFault> fault = FaultNamed(fault_name);
    if (!fault) return std::nullopt;
    return ControlCommand{ControlVerb::Fault, *number, *fault};
  }
  if (!fault_name.empty() || (verb != "plug" && verb != "unplug")) return std::nullopt;
  return ControlCommand{verb == "plug" ? ControlVerb::Plug : ControlVerb::Unplug, *number};
}

}  // namespace zek::sim::uhid
