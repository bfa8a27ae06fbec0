/*
 * Splits zek-tool's arguments in two passes. The first pass sorts them into the command's words
 * and its options, pairing each value option with the next argument unless that argument looks
 * like an option. The second pass applies the options in order through ApplyOption once the
 * command is known, because --hold and --ms depend on the command and refusals name it. The first
 * refusal ends the split, and the check that refuses --all together with --serial comes last.
 */
#include "tools/device_options.h"

#include <array>
#include <string_view>

#include "sim/demo_devices.h"
#include "tools/input_ops.h"
#include "tools/simulated_devices.h"

namespace zek {
namespace {

constexpr std::int32_t kMaxSlot = 2;
constexpr std::int32_t kMaxTimeoutMs = 600000;
constexpr std::int32_t kMaxScreenSide = 65535;

// The array size must equal the number of words: more words fail to compile, and a larger size
// adds empty words that Contains would match.
constexpr std::array<std::string_view, 15> kDeviceCommandWords = {
    "devices", "status", "config", "key",    "type", "click", "move", "wheel",
    "media",   "set",    "reset",  "script", "tap",  "swipe", "touch"};
constexpr std::array<std::string_view, 5> kDeviceScriptWords = {"write", "run", "stop", "restore",
                                                                "autorun"};
// Commands named by two words in refusals.
constexpr std::array<std::string_view, 2> kTwoWordCommands = {"script", "set"};

// Both constants are "--"; IsOption and SplitCommandLine tell the lone end marker apart from a
// prefixed option.
constexpr std::string_view kOptionPrefix = "--";
constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kAllOption = "--all";
constexpr std::string_view kSerialOption = "--serial";
constexpr std::string_view kSlotOption = "--slot";
constexpr std::string_view kScreenOption = "--screen";
constexpr std::string_view kHoldOption = "--hold";
constexpr std::string_view kGestureMsOption = "--ms";
// The options that take the argument after them as their value.
constexpr std::array<std::string_view, 7> kValueOptions = {
    kSerialOption,   kSlotOption, kTimeoutOption,  kScreenOption,
    kSimulateOption, kHoldOption, kGestureMsOption};

template <typename Words>
bool Contains(const Words& words, std::string_view word) {
  for (std::string_view w : words) {
    if (w == word) return true;
  }
  return false;
}

bool IsOption(std::string_view arg) {
  return arg.starts_with(kOptionPrefix) && arg != kEndOfOptions;
}

// "WxH", each 2 … kMaxScreenSide pixels: two pixels at least, one per edge.
std::optional<std::pair<std::int32_t, std::int32_t>> ParseScreen(const std::string& value) {
  // Splits at the first x: "1920x1080" gives 1920 and 1080, and a value with no x is refused.
  const std::size_t x = value.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto width = ParseToolInteger(value.substr(0, x), 2, kMaxScreenSide);
  const auto height = ParseToolInteger(value.substr(x + 1), 2, kMaxScreenSide);
  if (!width || !height) return std::nullopt;
  return std::pair{*width, *height};
}

// An option kept as it was given, so that it can be applied after every word of the command is
// known.
struct GivenOption {
  std::string name;
  std::optional<std::string> value;  // for an option that takes one, when one follows
};

// The first refusal of one option and its value, or empty. command: how the
// refusal names the command the option was given to.
std::string ApplyOption(const GivenOption& given, const std::string& command,
                        DeviceOptions& options) {
  if (given.name == kAllOption) {
    options.all = true;
    return {};
  }
  if (!Contains(kValueOptions, given.name)) {
    // The command is named only when the words form a device command.
    return given.name + ": unknown option" + (command.empty() ? "" : " for " + command);
  }
  // No value follows, either because the option ended the line or because the next argument was an
  // option.
  if (!given.value) return "missing value for " + given.name;
  const std::string& value = *given.value;
  if (given.name == kSerialOption) {
    // Repeats are dropped and serial stays the first one given: "--serial A --serial B --serial A"
    // gives serials A, B and serial A.
    if (!Contains(options.serials, value)) options.serials.push_back(value);
    options.serial = options.serials.front();
  } else if (given.name == kSlotOption) {
    const auto slot = ParseToolInteger(value, 0, kMaxSlot);
    if (!slot) return given.name + ": not a slot (0, 1 or 2): " + value;
    options.slot = *slot;
  } else if (given.name == kHoldOption || given.name == kGestureMsOption) {
    // Each belongs to one gesture.
    const std::string_view owner = given.name == kHoldOption ? "tap" : "swipe";
    // Given to any other command, or to none, these options are refused as unknown.
    if (command != owner) {
      return given.name + ": unknown option" + (command.empty() ? "" : " for " + command);
    }
    const auto ms = ParseToolInteger(value, 0, kMaxGestureMs);
    if (!ms) {
      return given.name + ": not a time in ms (0 … " + std::to_string(kMaxGestureMs) +
             "): " + value;
    }
    // Both options fill the same field, so the one given later wins.
    options.gestureMs = *ms;
  } else if (given.name == kSimulateOption) {
    options.simulate = ParseSimulateCount(value);
    if (!options.simulate) {
      return given.name + ": not a number of devices (1 … " + std::to_string(sim::kDemoMaxDevices) +
             "): " + value;
    }
  } else if (given.name == kScreenOption) {
    options.screen = ParseScreen(value);
    if (!options.screen) {
      return given.name + ": not a screen size WxH (2 … " + std::to_string(kMaxScreenSide) +
             " pixels each): " + value;
    }
  } else {
    // The only value option left is --timeout.
    const auto ms = ParseToolInteger(value, 1, kMaxTimeoutMs);
    if (!ms) {
      return given.name + ": not a time in ms (1 … " + std::to_string(kMaxTimeoutMs) +
             "): " + value;
    }
    // One value bounds both the admission wait and each answer wait.
    options.waits.admission = options.waits.answer = std::chrono::milliseconds(*ms);
  }
  return {};
}

}  // namespace

CommandLine SplitCommandLine(std::span<const std::string> args) {
  CommandLine line;
  std::vector<GivenOption> given;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // After -- every argument is a word, and so is any argument without two leading dashes, such
    // as -v.
    if (options_ended || !arg.starts_with(kOptionPrefix)) {
      line.options.command.push_back(arg);
    } else if (arg == kEndOfOptions) {
      options_ended = true;
    } else {
      GivenOption option{arg, std::nullopt};
      // A value never looks like an option: "--serial --all" lacks the serial.
      if (Contains(kValueOptions, arg) && i + 1 < args.size() && !IsOption(args[i + 1])) {
        option.value = args[++i];
      }
      // Every option is recorded here, even one that is unknown or that ApplyOption later refuses.
      line.given.push_back(arg);
      given.push_back(std::move(option));
    }
  }
  // Empty unless the words form a device command; when it is empty, --hold and --ms match no owner
  // and are refused.
  const std::string command =
      IsDeviceCommand(line.options.command) ? CommandName(line.options.command) : "";
  for (const GivenOption& option : given) {
    line.error = ApplyOption(option, command, line.options);
    if (!line.error.empty()) return line;
  }
  // Checked only after every option has been applied, so the order in which they were given does
  // not matter.
  if (line.options.all && !line.options.serials.empty()) {
    line.error = std::string(kAllOption) + ": not together with " + std::string(kSerialOption);
  }
  return line;
}

std::string CommandName(const std::vector<std::string>& words) {
  if (words.empty()) return {};
  // The second word is joined only for script and set: "set vidpid" stays two words, while "status
  // x" gives "status".
  if (words.size() >= 2 && Contains(kTwoWordCommands, words[0])) return words[0] + ' ' + words[1];
  return words[0];
}

bool IsDeviceCommand(const std::vector<std::string>& words) {
  if (words.empty() || !Contains(kDeviceCommandWords, words[0])) return false;
  if (words[0] != "script") return true;
  // script needs a listed subcommand, so neither "script check" nor a bare "script" is a device
  // command.
  return words.size() > 1 && Contains(kDeviceScriptWords, words[1]);
}

}  // namespace zek
