// zek-sim-uhid: simulated devices presented to the Linux kernel through /dev/uhid,
// so that the real HID stack (hidraw, and Wine's winebus above it) sees them.
// Control commands arrive on stdin (sim/uhid/commands.h); SIGTERM, SIGINT or the
// end of stdin unplug every device and end the program.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/sim_device.h"
#include "sim/sim_hid_api.h"
#include "sim/uhid/commands.h"
#include "sim/uhid/json_log.h"
#include "sim/uhid/log_writer.h"
#include "sim/uhid/uhid_presenter.h"

namespace {

using namespace zek::sim;
using namespace zek::sim::uhid;

volatile std::sig_atomic_t g_stop = 0;
constexpr int kStdinPollMs = 200;

// Links that show in the panel's tree: one host connected, one connecting.
constexpr SimSlot kConnectedSlot{SlotLink::Connected, -48};
constexpr SimSlot kConnectingSlot{SlotLink::Connecting, -71};

// The factory Bluetooth name, under which the panel's tree shows the serial number.
constexpr const char* kFactoryBleName = "ZEK";

std::shared_ptr<SimDevice> MakeDevice(const DeviceOption& option) {
  auto device = SimDevice::Create(option.number);
  SimSettings settings = device->Settings();
  settings.bleName = kFactoryBleName;
  device->SetSettings(settings);
  device->SetSlot(0, kConnectedSlot);
  device->SetSlot(1, kConnectingSlot);
  if (option.counterfeit) device->SetFaults({.auth = AuthFault::Counterfeit});
  return device;
}

SimFaults FaultsOf(DeviceFault fault) {
  switch (fault) {
    case DeviceFault::Silent:
      return {.silent = true};
    case DeviceFault::Counterfeit:
      return {.auth = AuthFault::Counterfeit};
    case DeviceFault::BadCheckBytes:
      return {.badCheckBytes = true};
    case DeviceFault::None:
      break;
  }
  return {};
}

// One line from stdin, or nullopt at its end or on a stop signal.
std::optional<std::string> NextLine() {
  std::string line;
  char c = 0;
  while (!g_stop) {
    pollfd in{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
    if (poll(&in, 1, kStdinPollMs) <= 0) continue;
    const ssize_t count = read(STDIN_FILENO, &c, 1);
    if (count <= 0) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << error << '\n';
    return 2;
  }
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  std::signal(SIGINT, [](int) { g_stop = 1; });
  try {
    LogWriter log(options->logPath);
    SimBus bus;
    std::map<int, std::unique_ptr<UhidPresenter>> presenters;
    for (const DeviceOption& option : options->devices) {
      auto presenter = std::make_unique<UhidPresenter>(MakeDevice(option), bus, log);
      if (!presenter->Plug()) return 1;
      presenters.emplace(option.number, std::move(presenter));
    }
    while (const auto line = NextLine()) {
      const auto command = ParseControl(*line);
      if (!command) {
        log.Write(EventLine(log.Ms(), "", "error: unknown command " + *line));
        continue;
      }
      if (command->verb == ControlVerb::Quit) break;
      const auto found = presenters.find(command->number);
      if (found == presenters.end()) {
        log.Write(EventLine(log.Ms(), "", "error: no device " + *line));
        continue;
      }
      if (command->verb == ControlVerb::Plug) found->second->Plug();
      if (command->verb == ControlVerb::Unplug) found->second->Unplug();
      if (command->verb == ControlVerb::Fault)
        found->second->Device().SetFaults(FaultsOf(command->fault));
    }
    presenters.clear();
    bus.Reset();
  } catch (const std::exception& failure) {
    std::cerr << "zek-sim-uhid: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}
