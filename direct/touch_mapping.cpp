#include "direct/touch_mapping.h"

#include "emulhid/hid_types.h"

namespace zek {
namespace {

// The contact flag's value while a finger is on the screen.
constexpr std::int32_t kTouchContactOn = 1;

static_assert(TouchMaxX == TouchMaxY, "the square maps onto one range on both axes");
constexpr std::int64_t kTouchRange = TouchMaxX;

// Truncating division as on 32-bit integers; 64-bit keeps far-off points from
// overflowing before they are clamped.
std::int32_t Scale(std::int64_t pixels, std::int32_t side) {
  const std::int64_t t = pixels * kTouchRange / side;
  if (t < 0) return 0;
  if (t >= kTouchRange) return static_cast<std::int32_t>(kTouchRange);
  return static_cast<std::int32_t>(t);
}

}  // namespace

TTouchPoint ScreenToTouch(std::int32_t x, std::int32_t y, TScreenSize screen) {
  const std::int32_t w = screen.width;
  const std::int32_t h = screen.height;
  if (w <= 0 || h <= 0) return {};
  if (h < w) {
    const std::int32_t d = (w - h) / 2;
    return {Scale(std::int64_t{x} - d, h), Scale(y, h)};
  }
  const std::int32_t d = (h - w) / 2;
  return {Scale(x, w), Scale(std::int64_t{y} - d, w)};
}

void PutTouchContact(EmulHid& hid, TTouchPoint point) {
  hid.TouchSet(kUsageTouchPressure, TouchMaxPressure);
  hid.TouchSet(kUsageTouchContact, kTouchContactOn);
  hid.TouchSet(kUsageX, point.tx);
  hid.TouchSet(kUsageY, point.ty);
}

}  // namespace zek
