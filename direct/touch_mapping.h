// Mapping of a screen pixel onto the touch digitizer.
#pragma once

#include <cstdint>

#include "direct/forwarding_env.h"
#include "emulhid/emul_hid.h"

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

// A finger on the digitizer at point, as the touch mode's reports carry it: full
// pressure, the contact flag on, X and Y in hid's touch table. The one place that
// says what a contact is, for the touch mode and zek-tool's touch alike.
void PutTouchContact(EmulHid& hid, TTouchPoint point);

}  // namespace zek
