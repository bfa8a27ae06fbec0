// Mouse forwarding in relative and touch mode, driven through the mouse
// hook's procedure as the system calls it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "direct/tests/direct_test_support.h"

namespace zek::test {
namespace {

constexpr std::intptr_t kClaimed = 1;
constexpr std::intptr_t kPassedOn = 0;
constexpr std::uint32_t kT = 500000;  // an event time well past 0

class MouseForwardingTest : public DirectControlTest {
 protected:
  MouseForwardingTest() {
    env.mouse = true;
    SwitchOn();
  }
};

TEST_F(MouseForwardingTest, MovesAreSwallowedUnsentUntilTheFirstClick) {
  EXPECT_EQ(Mouse(kWmMouseMove, 500, 500, kT), kClaimed);
  EXPECT_EQ(Mouse(kWmMouseMove, 530, 520, kT + 100), kClaimed);
  EXPECT_TRUE(env.sent.empty());
}

// Moves 10 ms apart after a click: one report per 26 ms of event time,
// carrying the sum of the moves since the last one.
TEST_F(MouseForwardingTest, MovesTenMsApartAreSummedAndThrottled) {
  struct Step {
    std::uint32_t message;
    std::int32_t x, y;
    std::uint32_t dt;  // after the click
    std::optional<Bytes> report;
  };
  const Step steps[] = {
      {kWmLButtonDown, 500, 500, 0, MouseReport(0x01)},
      {kWmMouseMove, 505, 500, 10, std::nullopt},
      {kWmMouseMove, 503, 498, 20, std::nullopt},
      {kWmMouseMove, 501, 500, 30, MouseReport(0x01, 9, -2)},  // 30 ms since the click
      {kWmMouseMove, 502, 500, 40, std::nullopt},
      {kWmMouseMove, 500, 510, 50, std::nullopt},
      {kWmMouseMove, 500, 501, 60, MouseReport(0x01, 2, 11)},  // 30 ms since the last
      {kWmLButtonUp, 500, 500, 70, MouseReport(0x00)},
      {kWmMouseMove, 600, 400, 80, std::nullopt},
      {kWmMouseMove, 700, 300, 96, MouseReport(0x00, 127, -127)},  // sum clamped
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.dt);
    env.sent.clear();
    EXPECT_EQ(Mouse(step.message, step.x, step.y, kT + step.dt), kClaimed);
    if (step.report) {
      EXPECT_EQ(env.SentBytes(), std::vector<Bytes>{*step.report});
    } else {
      EXPECT_TRUE(env.sent.empty());
    }
  }
}

struct ButtonCase {
  const char* name;
  std::uint32_t message;
  Bytes mouse;  // the report in relative mode
  Bytes touch;  // the report in touch mode
};

class MouseButtonTest : public MouseForwardingTest,
                        public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(MouseButtonTest, ButtonsAlwaysSendTheCurrentModesReport) {
  EXPECT_EQ(Mouse(GetParam().message, 10, 10, kT), kClaimed);
  env.touch = true;
  EXPECT_EQ(Mouse(GetParam().message, 10, 10, kT + 1), kClaimed);
  EXPECT_EQ(env.SentBytes(), (std::vector<Bytes>{GetParam().mouse, GetParam().touch}));
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MouseButtonTest,
    ::testing::Values(
        ButtonCase{"LeftDown", kWmLButtonDown, MouseReport(0x01),
                   TouchReport(0, kTouchTipBit, 0, 0)},
        ButtonCase{"RightDown", kWmRButtonDown, MouseReport(0x02),
                   TouchReport(0, kTouchBarrelBit, 0, 0)},
        ButtonCase{"MiddleDown", kWmMButtonDown, MouseReport(0x04),
                   TouchReport(0, kTouchInvertBit, 0, 0)},
        ButtonCase{"LeftUp", kWmLButtonUp, MouseReport(0x00), TouchReport(0, 0, 0, 0)},
        ButtonCase{"RightUp", kWmRButtonUp, MouseReport(0x00), TouchReport(0, 0, 0, 0)},
        ButtonCase{"MiddleUp", kWmMButtonUp, MouseReport(0x00), TouchReport(0, 0, 0, 0)},
        // X buttons and the horizontal wheel change nothing, yet report.
        ButtonCase{"XButtonDown", kWmXButtonDown, MouseReport(0x00), TouchReport(0, 0, 0, 0)},
        ButtonCase{"XButtonUp", kWmXButtonUp, MouseReport(0x00), TouchReport(0, 0, 0, 0)},
        ButtonCase{"HorizontalWheel", kWmMouseHWheel, MouseReport(0x00), TouchReport(0, 0, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MouseForwardingTest, XButtonsKeepTheHeldButtonsAndGiveAReference) {
  Mouse(kWmLButtonDown, 0, 0, kT);  // (0, 0) is no reference
  EXPECT_EQ(Mouse(kWmXButtonDown, 300, 200, kT + 5), kClaimed);
  EXPECT_EQ(Mouse(kWmXButtonUp, 300, 200, kT + 6), kClaimed);
  EXPECT_EQ(control.State().RefX, 300);
  EXPECT_EQ(control.State().LastSendTime, kT + 6);
  Mouse(kWmMouseMove, 310, 200, kT + 40);
  EXPECT_EQ(env.SentBytes(), (std::vector<Bytes>{MouseReport(0x01), MouseReport(0x01),
                                                 MouseReport(0x01), MouseReport(0x01, 10, 0)}));
}

struct WheelCase {
  std::int16_t delta;
  std::int8_t wheel;
};

TEST_F(MouseForwardingTest, EachWheelEventIsOneStepWhateverItsDelta) {
  const WheelCase cases[] = {{-120, -1}, {120, 1}, {360, 1}, {-360, -1}, {0, 1}};
  std::uint32_t t = kT;
  for (const WheelCase& c : cases) {
    SCOPED_TRACE(c.delta);
    env.sent.clear();
    t += 100;
    EXPECT_EQ(Mouse(kWmMouseWheel, 50, 50, t, WheelData(c.delta)), kClaimed);
    EXPECT_EQ(env.SentBytes(), std::vector<Bytes>{MouseReport(0, 0, 0, c.wheel)});
    EXPECT_EQ(control.State().WheelSum, 0);
  }
}

TEST_F(MouseForwardingTest, WheelStepsWithin26MsAreSummed) {
  Mouse(kWmMouseWheel, 50, 50, kT, WheelData(120));
  Mouse(kWmMouseWheel, 50, 50, kT + 10, WheelData(120));
  Mouse(kWmMouseWheel, 50, 50, kT + 20, WheelData(120));
  EXPECT_EQ(control.State().WheelSum, 2);
  Mouse(kWmMouseWheel, 50, 50, kT + 30, WheelData(120));
  EXPECT_EQ(env.SentBytes(),
            (std::vector<Bytes>{MouseReport(0, 0, 0, 1), MouseReport(0, 0, 0, 3)}));
}

// The wheel does not restart the clock; a button does.
TEST_F(MouseForwardingTest, WheelRightAfterAButtonWaitsFor26Ms) {
  Mouse(kWmRButtonDown, 50, 50, kT);
  Mouse(kWmMouseWheel, 50, 50, kT + 10, WheelData(-120));
  EXPECT_EQ(env.sent.size(), 1u);
  Mouse(kWmMouseWheel, 50, 50, kT + 26, WheelData(-120));
  EXPECT_EQ(env.SentBytes().back(), MouseReport(0x02, 0, 0, -2));
}

TEST_F(MouseForwardingTest, EventTimesWrapAroundTwoToThe32) {
  const std::uint32_t click = 0xFFFFFFF0u;
  Mouse(kWmLButtonDown, 100, 100, click);
  Mouse(kWmMouseMove, 101, 100, click + 10);  // 0xFFFFFFFA
  Mouse(kWmMouseMove, 102, 100, click + 20);  // 0x00000004, 20 ms
  EXPECT_EQ(env.sent.size(), 1u);
  Mouse(kWmMouseMove, 103, 100, click + 26);                   // 0x0000000A, 26 ms
  Mouse(kWmMouseWheel, 100, 100, click + 40, WheelData(120));  // 14 ms after the move
  Mouse(kWmMouseWheel, 100, 100, click + 52, WheelData(120));  // 26 ms
  EXPECT_EQ(env.SentBytes(), (std::vector<Bytes>{MouseReport(0x01), MouseReport(0x01, 6, 0),
                                                 MouseReport(0x01, 0, 0, 2)}));
}

TEST_F(MouseForwardingTest, CtrlShiftHandsTheMouseToThePc) {
  Mouse(kWmLButtonDown, 100, 100, kT);
  Press(kScanCtrlL);
  Press(kScanShiftL);
  env.sent.clear();
  EXPECT_EQ(Mouse(kWmMouseMove, 200, 200, kT + 100), kPassedOn);
  EXPECT_EQ(Mouse(kWmLButtonUp, 200, 200, kT + 200), kPassedOn);
  EXPECT_TRUE(env.sent.empty());
  EXPECT_EQ(control.State().RefX, 0);
  EXPECT_EQ(control.State().RefY, 0);
  EXPECT_EQ(control.State().LastSendTime, 0u);
  // Back from the PC: moves wait for a new reference.
  Release(kScanShiftL);
  EXPECT_EQ(Mouse(kWmMouseMove, 300, 300, kT + 300), kClaimed);
  Mouse(kWmMouseMove, 300, 300, kT + 400);
  EXPECT_EQ(env.SentBytes(), std::vector<Bytes>{KeyboardReport(0x01)});
}

TEST_F(MouseForwardingTest, AMessageWithoutTheMouseBitReachesThePc) {
  EXPECT_EQ(Mouse(0x0100, 10, 10, kT), kPassedOn);
  EXPECT_TRUE(env.sent.empty());
}

class MouseUncheckedTest : public DirectControlTest {};

TEST_F(MouseUncheckedTest, WithoutCbMouseNoMouseHookIsInstalled) {
  SwitchOn();
  EXPECT_TRUE(control.KeyboardHook()->Active());
  EXPECT_FALSE(control.MouseHook()->Active());
  EXPECT_EQ(Mouse(kWmLButtonDown, 10, 10, kT), std::nullopt);  // the PC gets it
  // Should the callback run anyway, it leaves the event to the PC.
  TMessage msg;
  control.OnMouseEvent(*control.MouseHook(), msg);
  EXPECT_EQ(msg.Result, kPassedOn);
  EXPECT_TRUE(env.sent.empty());
}

class TouchModeTest : public MouseForwardingTest {
 protected:
  TouchModeTest() { env.touch = true; }
};

TEST_F(TouchModeTest, CentreOfA1080pScreenIsTheCentreOfTheDigitizer) {
  EXPECT_EQ(Mouse(kWmMouseMove, 960, 540, kT), kPassedOn);  // starts the clock
  EXPECT_TRUE(env.sent.empty());
  EXPECT_EQ(Mouse(kWmMouseMove, 960, 540, kT + 26), kPassedOn);
  // Pressure 1023 and the contact flag, X = Y = 1920.
  EXPECT_EQ(env.SentBytes(), std::vector<Bytes>{TouchReport(1023, kTouchContactBit, 1920, 1920)});
  EXPECT_EQ(env.statusTexts, std::vector<std::string>{"(x:1920, y:1920)"});
}

TEST_F(TouchModeTest, MovesAreThrottledAndTheLeftEdgeSticksAtZero) {
  Mouse(kWmLButtonDown, 400, 0, kT);
  Mouse(kWmMouseMove, 400, 0, kT + 10);
  Mouse(kWmMouseMove, 400, 0, kT + 30);
  EXPECT_EQ(env.SentBytes(),
            (std::vector<Bytes>{TouchReport(0, kTouchTipBit, 0, 0),
                                TouchReport(1023, kTouchContactBit | kTouchTipBit, 0, 0)}));
  EXPECT_EQ(env.statusTexts, std::vector<std::string>{"(x:0, y:0)"});
}

TEST_F(TouchModeTest, TheWheelGoesToTheMouseTableButTheTouchReportIsSent) {
  EXPECT_EQ(Mouse(kWmMouseWheel, 10, 10, kT, WheelData(120)), kClaimed);
  EXPECT_EQ(env.SentBytes(), std::vector<Bytes>{TouchReport(0, 0, 0, 0)});
  // The wheel step waits in the mouse table.
  env.touch = false;
  env.sent.clear();
  Mouse(kWmMButtonDown, 10, 10, kT + 1);
  EXPECT_EQ(env.SentBytes(), std::vector<Bytes>{MouseReport(0x04, 0, 0, 1)});
}

}  // namespace
}  // namespace zek::test
