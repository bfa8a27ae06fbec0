#include "direct/touch_mapping.h"

#include <gtest/gtest.h>

namespace zek {
namespace {

struct TouchCase {
  TScreenSize screen;
  std::int32_t x, y;
  TTouchPoint expected;
};

TEST(ScreenToTouchTest, CentredSquareMapsOntoTheDigitizer) {
  const TouchCase cases[] = {
      // Landscape 1920 × 1080: the square starts at x = 420.
      {{1920, 1080}, 960, 540, {1920, 1920}},
      {{1920, 1080}, 400, 0, {0, 0}},  // left of the square
      {{1920, 1080}, 420, 0, {0, 0}},
      {{1920, 1080}, 421, 1, {3, 3}},  // 3840 / 1080 = 3.55, truncated
      {{1920, 1080}, 1499, 1079, {3836, 3836}},
      {{1920, 1080}, 1500, 1080, {3840, 3840}},  // 3840 is the top
      {{1920, 1080}, 1919, 2000, {3840, 3840}},  // right of the square
      // Portrait 1080 × 1920: the square starts at y = 420.
      {{1080, 1920}, 540, 960, {1920, 1920}},
      {{1080, 1920}, 0, 400, {0, 0}},
      {{1080, 1920}, 1080, 1500, {3840, 3840}},
      // Square screen.
      {{1000, 1000}, 500, 250, {1920, 960}},
      {{1000, 1000}, -5, -5, {0, 0}},
      // Far-off points clamp instead of overflowing.
      {{1920, 1080}, 2000000000, -2000000000, {3840, 0}},
      // A screen without area.
      {{0, 0}, 10, 10, {0, 0}},
  };
  for (const TouchCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.screen.width << "x" << c.screen.height << " at (" << c.x
                                      << ", " << c.y << ")");
    const TTouchPoint p = ScreenToTouch(c.x, c.y, c.screen);
    EXPECT_EQ(p.tx, c.expected.tx);
    EXPECT_EQ(p.ty, c.expected.ty);
  }
}

}  // namespace
}  // namespace zek
