// tap, swipe and touch on the command line: the touch mode's reports, the contact
// lifted at the end of every command, bad values refused before any device is
// touched.
#include <gtest/gtest.h>

#include "tools/tests/device_test_fixture.h"

namespace zek::tooltest {
namespace {

// One command-line run: afterwards, host slot of the only plugged device must have received
// touchReports reports and hold x, y, in the device's 0 … 3840 units, as the last position.
struct TouchRun {
  const char* name;
  std::vector<std::string> args;
  int slot;           // the host that gets the reports
  int touchReports;   // every one the command sends, the lift included
  std::int32_t x, y;  // where the contact was lifted
};

// Taps send two reports, down and lift. With --screen W×H the expected values fit p × 3840 / (W −
// 1): pixel 1079 of 1080 gives 3840, and pixel 50 of 101 gives 50 × 3840 / 100 = 1920, as does
// pixel 100 of 201.
const TouchRun kTouchRuns[] = {
    {"tap", {"--slot", "1", "tap", "1920", "960", "--hold", "0"}, 1, 2, 1920, 960},
    {"tap_held", {"--slot", "0", "tap", "0", "3840", "--hold", "20"}, 0, 2, 0, 3840},
    // 40 ms in 8 ms steps: down, five moves, lifted at the end point.
    {"swipe",
     {"--slot", "2", "swipe", "100", "3000", "100", "1000", "--ms", "40"},
     2,
     7,
     100,
     1000},
    {"touch_down", {"--slot", "0", "touch", "down", "5", "6"}, 0, 2, 5, 6},
    {"touch_move", {"--slot", "0", "touch", "move", "7", "8"}, 0, 2, 7, 8},
    // Pixel 0 and pixel W - 1 are the edges.
    {"screen_pixels",
     {"--slot", "0", "--screen", "1080x1920", "tap", "1079", "0", "--hold", "0"},
     0,
     2,
     3840,
     0},
    {"screen_middle",
     {"--slot", "0", "--screen", "101x201", "tap", "50", "100", "--hold", "0"},
     0,
     2,
     1920,
     1920},
};

class TouchCommandTest : public DeviceCommandsTest,
                         public ::testing::WithParamInterface<TouchRun> {};

TEST_P(TouchCommandTest, SendsTheTouchReportsAndEndsLifted) {
  const TouchRun& run = GetParam();
  const auto device = Plug(1);
  const ToolRun result = RunShort(run.args);
  ASSERT_EQ(result.exit, 0) << result.err;
  // touchContact and touchTip both false mean the contact was lifted; touchX and touchY keep where
  // it was lifted.
  const sim::VirtualHostState host = device->Host(run.slot);
  EXPECT_EQ(host.touchReports, run.touchReports);
  EXPECT_FALSE(host.touchContact);
  EXPECT_FALSE(host.touchTip);
  EXPECT_EQ(host.touchX, run.x);
  EXPECT_EQ(host.touchY, run.y);
  EXPECT_EQ(host.malformedReports, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, TouchCommandTest, ::testing::ValuesIn(kTouchRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// With no contact down, touch up has nothing to lift and sends no report at all.
TEST_F(DeviceCommandsTest, TouchUpAloneLiftsNothingAndSendsNothing) {
  const auto device = Plug(1);
  const ToolRun result = RunShort({"touch", "up"});
  ASSERT_EQ(result.exit, 0) << result.err;
  EXPECT_EQ(device->Host(0).touchReports, 0);
}

// --all sends the tap to both plugged devices, each host 0 getting its down and its lift.
TEST_F(DeviceCommandsTest, TapGoesToEveryDeviceNamed) {
  const auto one = Plug(1);
  const auto two = Plug(2);
  const ToolRun result = RunShort({"--all", "--slot", "0", "tap", "10", "20", "--hold", "0"});
  ASSERT_EQ(result.exit, 0) << result.err;
  for (const auto& device : {one, two}) {
    EXPECT_EQ(device->Host(0).touchReports, 2);
    EXPECT_EQ(device->Host(0).touchX, 10);
  }
}

struct BadTouch {
  const char* name;
  std::vector<std::string> args;
};

// hold_too_long is one past 10000, the longest hold accepted; --ms belongs to swipe, so tap
// refuses it; a position after touch up, or a swipe with three numbers, is refused.
const BadTouch kBadTouches[] = {
    {"x_beyond_the_screen", {"tap", "3841", "0"}},
    {"negative_y", {"tap", "0", "-1"}},
    {"pixel_beyond_the_screen", {"--screen", "100x100", "tap", "100", "5"}},
    {"screen_without_height", {"--screen", "100", "tap", "1", "1"}},
    {"screen_of_one_pixel", {"--screen", "1x100", "tap", "0", "0"}},
    {"hold_too_long", {"tap", "1", "1", "--hold", "10001"}},
    {"hold_unknown_option", {"tap", "1", "1", "--ms", "5"}},
    {"swipe_short", {"swipe", "1", "2", "3"}},
    {"swipe_bad_ms", {"swipe", "1", "2", "3", "4", "--ms", "x"}},
    {"touch_sideways", {"touch", "sideways", "1", "2"}},
    {"touch_up_with_position", {"touch", "up", "1", "2"}},
};

class BadTouchTest : public DeviceCommandsTest, public ::testing::WithParamInterface<BadTouch> {};

// Exit 2 is the usage error, and zero reports on host 0 show the refusal came before anything was
// sent.
TEST_P(BadTouchTest, IsRefusedBeforeAnyDeviceIsTouched) {
  const auto device = Plug(1);
  const ToolRun result = RunShort(GetParam().args);
  EXPECT_EQ(result.exit, 2) << result.err;
  EXPECT_EQ(device->Host(0).TotalReports(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, BadTouchTest, ::testing::ValuesIn(kBadTouches),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zek::tooltest
