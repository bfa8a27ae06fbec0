#include "ui/handler_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zek {
namespace {

struct Shown {
  std::string caption;
  std::string text;
  BoxIcon icon;
};

class BoxLog final : public MessageBoxes {
 public:
  void ShowMessage(std::string_view caption, std::string_view text, BoxIcon icon) override {
    shown.push_back({std::string(caption), std::string(text), icon});
  }
  std::vector<Shown> shown;
};

TEST(HandlerGuardTest, AnEscapingErrorEndsTheHandlerAndShowsItsTextInTheZekErrorBox) {
  BoxLog boxes;
  bool after_throw = false;
  RunGuarded(boxes, [&] {
    throw std::runtime_error("TLowLevelKeyboardHook CREATION FAILED!");
    after_throw = true;
  });
  EXPECT_FALSE(after_throw);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "ZEK");
  EXPECT_EQ(boxes.shown[0].text, "TLowLevelKeyboardHook CREATION FAILED!");
  EXPECT_EQ(boxes.shown[0].icon, BoxIcon::Error);
}

TEST(HandlerGuardTest, AnErrorWithoutTextShowsTheGenericText) {
  BoxLog boxes;
  RunGuarded(boxes, [] { throw 42; });
  RunGuarded(boxes, [] { throw std::runtime_error(""); });
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "Unknown error.");
  EXPECT_EQ(boxes.shown[1].text, "Unknown error.");
}

TEST(HandlerGuardTest, AHandlerThatEndsNormallyShowsNothing) {
  BoxLog boxes;
  int runs = 0;
  RunGuarded(boxes, [&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace zek
