#include "tools/input_plan.h"

#include <ostream>

#include "emulhid/hid_types.h"
#include "tools/device_commands.h"
#include "tools/tool_integer.h"
#include "tools/us_layout.h"

namespace zek {
namespace {

using Args = std::vector<std::string>;

// X and Y of a touch command: touch units, or pixels of options.screen.
std::optional<TouchPoint> PointOf(const std::string& x, const std::string& y,
                                  const DeviceOptions& options) {
  if (!options.screen) {
    const auto tx = ParseToolInteger(x, 0, TouchMaxX);
    const auto ty = ParseToolInteger(y, 0, TouchMaxY);
    if (!tx || !ty) return std::nullopt;
    return TouchPoint{*tx, *ty};
  }
  const auto [width, height] = *options.screen;
  const auto px = ParseToolInteger(x, 0, width - 1);
  const auto py = ParseToolInteger(y, 0, height - 1);
  if (!px || !py) return std::nullopt;
  return TouchPoint{PixelToTouch(*px, width), PixelToTouch(*py, height)};
}

// "WORD X Y ... [OPTION MS]": the positional words, and the option's value (or
// fallback) when it is the one given after them.
bool SplitOption(const Args& c, std::size_t positional, const char* option, std::int32_t fallback,
                 std::chrono::milliseconds& value) {
  if (c.size() == positional) {
    value = std::chrono::milliseconds(fallback);
    return true;
  }
  if (c.size() != positional + 2 || c[positional] != option) return false;
  const auto ms = ParseToolInteger(c[positional + 1], 0, kMaxGestureMs);
  if (!ms) return false;
  value = std::chrono::milliseconds(*ms);
  return true;
}

bool PlanTouch(const Args& c, const DeviceOptions& options, InputPlan& plan) {
  const std::string& word = c[0];
  if (word == "tap") {
    if (c.size() < 3) return false;
    const auto point = PointOf(c[1], c[2], options);
    if (!point || !SplitOption(c, 3, "--hold", kDefaultTapHoldMs, plan.span)) return false;
    plan.from = *point;
    return true;
  }
  if (word == "swipe") {
    if (c.size() < 5) return false;
    const auto from = PointOf(c[1], c[2], options);
    const auto to = PointOf(c[3], c[4], options);
    if (!from || !to || !SplitOption(c, 5, "--ms", kDefaultSwipeMs, plan.span)) return false;
    plan.from = *from;
    plan.to = *to;
    return true;
  }
  // touch down X Y | touch move X Y | touch up
  if (c.size() == 2 && c[1] == "up") {
    plan.action = TouchAction::kUp;
    return true;
  }
  if (c.size() != 4 || (c[1] != "down" && c[1] != "move")) return false;
  const auto point = PointOf(c[2], c[3], options);
  if (!point) return false;
  plan.action = c[1] == "down" ? TouchAction::kDown : TouchAction::kMove;
  plan.from = *point;
  return true;
}

}  // namespace

std::optional<std::int32_t> ButtonOf(const std::string& name) {
  if (name == "left") return kUsageButtonLeft;
  if (name == "right") return kUsageButtonRight;
  if (name == "middle") return kUsageButtonMiddle;
  return std::nullopt;
}

std::optional<InputPlan> PlanInput(const DeviceOptions& options, std::ostream& err) {
  const Args& c = options.command;
  InputPlan plan;
  plan.word = c[0];
  const std::string& word = plan.word;
  const auto bad = [&err]() -> std::optional<InputPlan> {
    DeviceUsage(err);
    return std::nullopt;
  };
  if (word == "key") {
    if (c.size() < 2) return bad();
    for (std::size_t i = 1; i < c.size(); ++i) {
      const auto usage = ParseToolInteger(c[i], kUsageFirstKey, kUsageRightGui);
      if (!usage) {
        err << "zek-tool: not a key usage (" << kUsageFirstKey << " … " << kUsageRightGui
            << "): " << c[i] << '\n';
        return std::nullopt;
      }
      plan.keys.push_back(*usage);
    }
  } else if (word == "type") {
    if (c.size() != 2) return bad();
    for (char ch : c[1]) {
      if (!UsKeyStrokeOf(ch)) {
        err << "zek-tool: cannot type byte " << static_cast<int>(static_cast<unsigned char>(ch))
            << ": only printable ASCII on a US layout\n";
        return std::nullopt;
      }
    }
    plan.text = c[1];
  } else if (word == "click") {
    if (c.size() != 2 || !ButtonOf(c[1])) return bad();
    plan.button = *ButtonOf(c[1]);
  } else if (word == "move") {
    if (c.size() != 3) return bad();
    const auto dx = ParseToolInteger(c[1], -kMaxMoveTotal, kMaxMoveTotal);
    const auto dy = ParseToolInteger(c[2], -kMaxMoveTotal, kMaxMoveTotal);
    if (!dx || !dy) return bad();
    plan.dx = *dx;
    plan.dy = *dy;
  } else if (word == "wheel") {
    const auto n =
        c.size() == 2 ? ParseToolInteger(c[1], -kMaxMoveTotal, kMaxMoveTotal) : std::nullopt;
    if (!n) return bad();
    plan.wheel = *n;
  } else if (word == "media") {
    const auto usage = c.size() == 2 ? ParseToolInteger(c[1], 1, kMaxConsumerUsage) : std::nullopt;
    if (!usage) return bad();
    plan.consumer = *usage;
  } else if (word == "tap" || word == "swipe" || word == "touch") {
    if (!PlanTouch(c, options, plan)) return bad();
  } else {
    return bad();
  }
  return plan;
}

}  // namespace zek
