#include <gtest/gtest.h>

#include "ui/panel_events.h"

namespace zek {
namespace {

struct ResizeCase {
  OuterSize proposed;
  OuterSize allowed;
};

TEST(FormCanResizeTest, RaisesTheProposedSizeToTheMinimumAndLeavesLargerSizes) {
  const ResizeCase cases[] = {
      {{640, 480}, {800, 600}}, {{799, 700}, {800, 700}},     {{900, 599}, {900, 600}},
      {{800, 600}, {800, 600}}, {{1920, 1080}, {1920, 1080}}, {{-5, 0}, {800, 600}},
  };
  for (const ResizeCase& c : cases) {
    const OuterSize result = FormCanResize(c.proposed);
    EXPECT_EQ(result.width, c.allowed.width) << c.proposed.width << "x" << c.proposed.height;
    EXPECT_EQ(result.height, c.allowed.height) << c.proposed.width << "x" << c.proposed.height;
  }
}

}  // namespace
}  // namespace zek
