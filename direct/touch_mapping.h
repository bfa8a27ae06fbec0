// Mapping of a screen pixel onto the touch digitizer.
#pragma once

#include <cstdint>

#include "direct/forwarding_env.h"

namespace zek {

struct TTouchPoint {
  std::int32_t tx = 0;
  std::int32_t ty = 0;

  friend bool operator==(const TTouchPoint&, const TTouchPoint&) = default;
};

// The centred square of side min(width, height) maps onto 0 … TouchMaxX/Y on
// both axes; points outside it stick to the edge. A screen without area maps
// everything to (0, 0).
TTouchPoint ScreenToTouch(std::int32_t x, std::int32_t y, TScreenSize screen);

}  // namespace zek
