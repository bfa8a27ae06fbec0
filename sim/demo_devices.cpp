#include "sim/demo_devices.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "common/texts.h"

namespace zek::sim {
namespace {

constexpr char kDevicesOption[] = "--devices";
constexpr char kDemoNamePrefix[] = "ZEK-SIM-";
static_assert(kDemoMaxDevices == 32 && kDemoDefaultDevices == 2,
              "texts::kDemoBadDeviceCount names the range and the default");

constexpr SimSlot kOddConnected{SlotLink::Connected, -58};
constexpr SimSlot kOddConnecting{SlotLink::Connecting, 0};
constexpr SimSlot kEvenConnected{SlotLink::Connected, -71};
constexpr int kEvenConnectedSlot = 2;
constexpr int kEvenScriptLine = 3;

// Decimal digits only: no sign, no space, no base prefix.
std::optional<int> DeviceCount(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  if (text.empty() || text.front() < '0' || text.front() > '9' || failure != std::errc{} ||
      stop != end) {
    return std::nullopt;
  }
  if (value < 1 || value > kDemoMaxDevices) return std::nullopt;
  return value;
}

std::string Hex(unsigned value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

std::string DescribeHost(const VirtualHostState& host) {
  std::ostringstream line;
  line << texts::kDemoKeys << '[';
  const char* separator = "";
  for (std::uint8_t usage : host.keys) {
    line << separator << Hex(usage, 2);
    separator = " ";
  }
  const bool touching = host.touchContact && host.touchPressure > 0;
  line << "] " << texts::kDemoModifiers << Hex(host.modifiers, 2) << "  " << texts::kDemoPointer
       << '(' << host.x << ", " << host.y << ") " << texts::kDemoButtons << Hex(host.buttons, 2)
       << ' ' << texts::kDemoWheel << host.wheel << "  " << texts::kDemoTouch
       << (touching ? texts::kDemoTouchDown : texts::kDemoTouchUp) << '(' << host.touchX << ", "
       << host.touchY << ")  " << texts::kDemoMediaKey
       << (host.consumerPressed.empty() ? std::string("-") : Hex(host.consumerPressed.back(), 4));
  return line.str();
}

}  // namespace

std::optional<DemoOptions> ParseDemoOptions(const std::vector<std::string>& args,
                                            std::string& error) {
  DemoOptions options;
  bool counted = false;
  std::size_t next = 0;
  while (next < args.size()) {
    const std::string& option = args[next++];
    if (option != kDevicesOption || counted) {
      error = std::string(texts::kDemoBadArgument) + option;
      return std::nullopt;
    }
    const std::string value = next < args.size() ? args[next++] : std::string();
    const std::optional<int> count = DeviceCount(value);
    if (!count) {
      error = std::string(texts::kDemoBadDeviceCount) + value;
      return std::nullopt;
    }
    options.devices = *count;
    counted = true;
  }
  return options;
}

std::vector<std::shared_ptr<SimDevice>> MakeDemoDevices(int count) {
  std::vector<std::shared_ptr<SimDevice>> devices;
  for (int number = 1; number <= count; ++number) {
    auto device = SimDevice::Create(number);
    SimSettings settings = device->Settings();
    std::string digits = std::to_string(number);
    if (digits.size() < 2) digits.insert(0, 1, '0');
    settings.bleName = kDemoNamePrefix + digits;
    device->SetSettings(settings);
    if (number % 2 == 1) {
      device->SetSlot(0, kOddConnected);
      device->SetSlot(1, kOddConnecting);
    } else {
      device->SetSlot(kEvenConnectedSlot, kEvenConnected);
      device->SetScriptState(true, kEvenScriptLine);
    }
    devices.push_back(std::move(device));
  }
  return devices;
}

std::string DescribeHosts(const std::vector<std::shared_ptr<SimDevice>>& devices) {
  std::ostringstream text;
  for (const auto& device : devices) {
    for (int slot = 0; slot < kSimSlotCount; ++slot) {
      text << texts::kDemoDevice << device->Identity().serialNumber << ' ' << texts::kDemoSlot
           << slot << ": " << DescribeHost(device->Host(slot)) << "\r\n";
    }
  }
  return text.str();
}

}  // namespace zek::sim
