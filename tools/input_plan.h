// What an input command will send, decided from its arguments before any device
// is opened, so that bad input sends nothing (exit 2).
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "tools/device_options.h"
#include "tools/input_ops.h"

namespace zek {

enum class TouchAction { kDown, kMove, kUp };

struct InputPlan {
  std::string word;
  std::vector<std::int32_t> keys;  // key: pressed in order, released in reverse
  std::string text;                // type
  std::int32_t button = 0;         // click
  std::int32_t dx = 0, dy = 0;     // move
  std::int32_t wheel = 0;          // wheel
  std::int32_t consumer = 0;       // media
  TouchPoint from, to;             // tap, touch: from; swipe: both
  TouchAction action = TouchAction::kDown;
  std::chrono::milliseconds span{0};  // tap: the hold; swipe: its duration
};

// Refuses the input before anything is sent, printing the reason. nullopt: refused.
std::optional<InputPlan> PlanInput(const DeviceOptions& options, std::ostream& err);

// Mouse button names of click and input.click.
std::optional<std::int32_t> ButtonOf(const std::string& name);

}  // namespace zek
