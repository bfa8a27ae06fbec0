/*
 * Checks an input command's arguments and turns them into an InputPlan; on the first bad argument
 * it prints the reason and returns nullopt. PlanInput dispatches on the first word. key parses
 * each usage; tap, swipe and touch go to PlanTouch; the other commands check their arity with
 * ArityProblem before parsing. A touch position is given in digitizer units, or in pixels when
 * options.screen is set, and PixelToTouch scales the pixels. PointProblem and PointOf parse the
 * same text twice, the first to word a refusal and the second to fill the plan.
 */
#include "tools/input_plan.h"

#include <ostream>

#include "emulhid/hid_types.h"
#include "tools/device_commands.h"
#include "tools/tool_integer.h"
#include "tools/tool_usage.h"
#include "tools/us_layout.h"

namespace zek {
namespace {

using Args = std::vector<std::string>;

// X and Y of a touch command: touch units, or pixels of options.screen.
std::optional<TouchPoint> PointOf(const std::string& x, const std::string& y,
                                  const DeviceOptions& options) {
  // Without a screen, X and Y are digitizer units, each bounded by its own axis maximum.
  if (!options.screen) {
    const auto tx = ParseToolInteger(x, 0, TouchMaxX);
    const auto ty = ParseToolInteger(y, 0, TouchMaxY);
    if (!tx || !ty) return std::nullopt;
    return TouchPoint{*tx, *ty};
  }
  const auto [width, height] = *options.screen;
  // Pixels run from 0 to extent − 1. On a 1920-wide screen, x = 1919 is the last pixel and maps to
  // TouchMaxX.
  const auto px = ParseToolInteger(x, 0, width - 1);
  const auto py = ParseToolInteger(y, 0, height - 1);
  if (!px || !py) return std::nullopt;
  return TouchPoint{PixelToTouch(*px, width), PixelToTouch(*py, height)};
}

// Why a number argument is refused: "move: not a number in -32767 … 32767: 1e3".
std::string NumberProblem(const std::string& word, std::int32_t low, std::int32_t high,
                          const std::string& text) {
  return word + ": not a number in " + std::to_string(low) + " … " + std::to_string(high) + ": " +
         text;
}

// Why X and Y name no touch position; empty when they do.
std::string PointProblem(const std::string& word, const std::string& x, const std::string& y,
                         const DeviceOptions& options) {
  // PointOf is called only to learn whether the pair parses; the message then depends on which
  // units were expected.
  if (PointOf(x, y, options)) return {};
  if (!options.screen)
    return word + ": not a touch position (0 … " + std::to_string(TouchMaxX) + " each axis): " + x +
           " " + y;
  const auto [width, height] = *options.screen;
  return word + ": not a pixel of the " + std::to_string(width) + "x" + std::to_string(height) +
         " screen: " + x + " " + y;
}

// tap, swipe and touch; the reason of a refusal, or empty.
std::string PlanTouch(const Args& c, const DeviceOptions& options, InputPlan& plan) {
  const std::string& word = c[0];
  if (word == "tap") {
    if (std::string problem = ArityProblem(c, 1, {"X", "Y"}); !problem.empty()) return problem;
    if (std::string problem = PointProblem(word, c[1], c[2], options); !problem.empty()) {
      return problem;
    }
    // This dereference relies on the PointProblem check just above having passed for the same
    // text.
    plan.from = *PointOf(c[1], c[2], options);
    // options.gestureMs, when given, replaces the default hold; the same option sets a swipe's
    // duration.
    plan.span = std::chrono::milliseconds(options.gestureMs.value_or(kDefaultTapHoldMs));
    return {};
  }
  if (word == "swipe") {
    if (std::string problem = ArityProblem(c, 1, {"X1", "Y1", "X2", "Y2"}); !problem.empty()) {
      return problem;
    }
    // i = 1 and i = 3 index X1 and X2, each followed by its Y, and the first bad pair is the one
    // reported.
    for (std::size_t i : {1u, 3u}) {
      if (std::string problem = PointProblem(word, c[i], c[i + 1], options); !problem.empty()) {
        return problem;
      }
    }
    plan.from = *PointOf(c[1], c[2], options);
    plan.to = *PointOf(c[3], c[4], options);
    plan.span = std::chrono::milliseconds(options.gestureMs.value_or(kDefaultSwipeMs));
    return {};
  }
  // touch down X Y | touch move X Y | touch up
  if (c.size() >= 2 && c[1] == "up") {
    plan.action = TouchAction::kUp;
    return ArityProblem(c, 2, {});
  }
  // The size is tested before c[1] is read.
  if (c.size() < 2 || (c[1] != "down" && c[1] != "move")) {
    return "touch: missing down X Y, move X Y or up";
  }
  if (std::string problem = ArityProblem(c, 2, {"X", "Y"}); !problem.empty()) return problem;
  // The refusal names both words, e.g. "touch move: not a touch position ...".
  if (std::string problem = PointProblem("touch " + c[1], c[2], c[3], options); !problem.empty()) {
    return problem;
  }
  // move is planned like down; SendPlan puts the contact at the point for either and lifts it as
  // the command ends.
  plan.action = c[1] == "down" ? TouchAction::kDown : TouchAction::kMove;
  plan.from = *PointOf(c[2], c[3], options);
  return {};
}

}  // namespace

// Only these three exact names are accepted; any other text gives nullopt.
std::optional<std::int32_t> ButtonOf(const std::string& name) {
  if (name == "left") return kUsageButtonLeft;
  if (name == "right") return kUsageButtonRight;
  if (name == "middle") return kUsageButtonMiddle;
  return std::nullopt;
}

// c[0] is read without a size check, so options.command must hold at least the word.
std::optional<InputPlan> PlanInput(const DeviceOptions& options, std::ostream& err) {
  const Args& c = options.command;
  InputPlan plan;
  plan.word = c[0];
  const std::string& word = plan.word;
  // bad prints through RefuseUsage and yields nullopt, so each refusal is a single return.
  const auto bad = [&err](const std::string& reason) -> std::optional<InputPlan> {
    RefuseUsage(err, reason);
    return std::nullopt;
  };
  // number prints the range reason itself, so its caller only returns nullopt.
  const auto number = [&](std::size_t i, std::int32_t low,
                          std::int32_t high) -> std::optional<std::int32_t> {
    const auto value = ParseToolInteger(c[i], low, high);
    if (!value) bad(NumberProblem(word, low, high, c[i]));
    return value;
  };
  if (word == "key") {
    if (c.size() < 2) return bad("key: missing USAGE");
    for (std::size_t i = 1; i < c.size(); ++i) {
      const auto usage = ParseToolInteger(c[i], kUsageFirstKey, kUsageRightGui);
      if (!usage) {
        err << "zek-tool: not a key usage (" << kUsageFirstKey << " … " << kUsageRightGui
            << "): " << c[i] << '\n';
        return std::nullopt;
      }
      plan.keys.push_back(*usage);
    }
    return plan;
  }
  if (word == "tap" || word == "swipe" || word == "touch") {
    if (const std::string problem = PlanTouch(c, options, plan); !problem.empty()) {
      return bad(problem);
    }
    return plan;
  }
  // The argument's name for the arity message: TEXT for type, BUTTON for click, and N for every
  // other word.
  const std::string_view argument = word == "type" ? "TEXT" : word == "click" ? "BUTTON" : "N";
  const std::string problem =
      word == "move" ? ArityProblem(c, 1, {"DX", "DY"}) : ArityProblem(c, 1, {argument});
  if (!problem.empty()) return bad(problem);
  if (word == "type") {
    for (char ch : c[1]) {
      // Every byte must have a US keystroke, so the skip in InputOps::Type never fires for planned
      // text.
      if (!UsKeyStrokeOf(ch)) {
        // The byte is printed as an unsigned number; for example, 0xE9 prints as 233.
        err << "zek-tool: cannot type byte " << static_cast<int>(static_cast<unsigned char>(ch))
            << ": only printable ASCII on a US layout\n";
        return std::nullopt;
      }
    }
    plan.text = c[1];
  } else if (word == "click") {
    if (!ButtonOf(c[1])) return bad("click: not left, right or middle: " + c[1]);
    plan.button = *ButtonOf(c[1]);
  } else if (word == "move") {
    // dx is refused before dy is looked at, so only the first bad number is reported.
    const auto dx = number(1, -kMaxMoveTotal, kMaxMoveTotal);
    if (!dx) return std::nullopt;
    const auto dy = number(2, -kMaxMoveTotal, kMaxMoveTotal);
    if (!dy) return std::nullopt;
    plan.dx = *dx;
    plan.dy = *dy;
  } else if (word == "wheel") {
    // wheel shares the move bound; InputOps::Wheel splits it into steps of MouseMaxWheel.
    const auto n = number(1, -kMaxMoveTotal, kMaxMoveTotal);
    if (!n) return std::nullopt;
    plan.wheel = *n;
  } else if (word == "media") {
    // 0 is refused because a consumer usage of 0 is what Media sends as its release.
    const auto usage = number(1, 1, kMaxConsumerUsage);
    if (!usage) return std::nullopt;
    plan.consumer = *usage;
  } else {
    return bad(word + ": unknown command");
  }
  return plan;
}

}  // namespace zek
