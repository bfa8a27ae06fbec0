#include "tools/device_options.h"

#include <array>
#include <string_view>

namespace zek {
namespace {

constexpr std::int32_t kMaxSlot = 2;
constexpr std::int32_t kMaxTimeoutMs = 600000;
constexpr std::int32_t kMaxScreenSide = 65535;

constexpr std::array<std::string_view, 15> kDeviceCommandWords = {
    "devices", "status", "config", "key",    "type", "click", "move", "wheel",
    "media",   "set",    "reset",  "script", "tap",  "swipe", "touch"};
constexpr std::array<std::string_view, 5> kDeviceScriptWords = {"write", "run", "stop", "restore",
                                                                "autorun"};

constexpr std::string_view kAllOption = "--all";

template <typename Words>
bool Contains(const Words& words, std::string_view word) {
  for (std::string_view w : words) {
    if (w == word) return true;
  }
  return false;
}

// "WxH", each 2 … kMaxScreenSide pixels: two pixels at least, one per edge.
std::optional<std::pair<std::int32_t, std::int32_t>> ParseScreen(const std::string& value) {
  const std::size_t x = value.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto width = ParseToolInteger(value.substr(0, x), 2, kMaxScreenSide);
  const auto height = ParseToolInteger(value.substr(x + 1), 2, kMaxScreenSide);
  if (!width || !height) return std::nullopt;
  return std::pair{*width, *height};
}

}  // namespace

std::optional<DeviceOptions> ParseDeviceOptions(std::span<const std::string> args) {
  DeviceOptions options;
  std::size_t i = 0;
  while (i < args.size() && args[i].starts_with("--")) {
    if (args[i] == kAllOption) {  // a flag: no value follows
      options.all = true;
      ++i;
      continue;
    }
    if (i + 1 >= args.size()) return std::nullopt;
    const std::string& value = args[i + 1];
    if (args[i] == "--serial") {
      if (!Contains(options.serials, value)) options.serials.push_back(value);
      options.serial = options.serials.front();
    } else if (args[i] == "--slot") {
      const auto slot = ParseToolInteger(value, 0, kMaxSlot);
      if (!slot) return std::nullopt;
      options.slot = *slot;
    } else if (args[i] == "--timeout") {
      const auto ms = ParseToolInteger(value, 1, kMaxTimeoutMs);
      if (!ms) return std::nullopt;
      options.waits.admission = options.waits.answer = std::chrono::milliseconds(*ms);
    } else if (args[i] == "--screen") {
      options.screen = ParseScreen(value);
      if (!options.screen) return std::nullopt;
    } else {
      return std::nullopt;
    }
    i += 2;
  }
  if (i >= args.size()) return std::nullopt;
  if (options.all && !options.serials.empty()) return std::nullopt;
  options.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return options;
}

bool IsDeviceCommand(std::span<const std::string> args) {
  std::size_t i = 0;
  while (i < args.size() && args[i].starts_with("--") && args[i] != "--help") {
    i += args[i] == kAllOption ? 1 : 2;
  }
  if (i >= args.size()) return i > 0;  // options without a command: a device usage error
  if (!Contains(kDeviceCommandWords, args[i])) return false;
  if (args[i] != "script") return true;
  return i + 1 < args.size() && Contains(kDeviceScriptWords, args[i + 1]);
}

}  // namespace zek
