// The demo's simulated devices: how many its command line asks for, the state
// they start in, and the text of its host monitor window.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/sim_device.h"

namespace zek::sim {

inline constexpr int kDemoDefaultDevices = 2;
inline constexpr int kDemoMaxDevices = 32;

struct DemoOptions {
  int devices = kDemoDefaultDevices;
};

// argv without the program name: nothing, or "--devices N" with N from 1 to
// kDemoMaxDevices. nullopt with `error` set (an operator text) for anything else.
std::optional<DemoOptions> ParseDemoOptions(const std::vector<std::string>& args,
                                            std::string& error);

// Devices 1 … count, each named "ZEK-SIM-<nn>" so that the tree tells them apart.
// Odd ones start with one host connected and one connecting, even ones with the
// third host connected and their script running. Not plugged in.
std::vector<std::shared_ptr<SimDevice>> MakeDemoDevices(int count);

// The monitor's text: one line per host (slot), led by the device's serial number.
std::string DescribeHosts(const std::vector<std::shared_ptr<SimDevice>>& devices);

}  // namespace zek::sim
