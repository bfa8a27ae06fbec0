// The hook watchdog through the controller: hooks that Windows dropped without a
// word come back while direct control is on; what the host holds is let go only on
// evidence that events went past the hooks (a hook found gone, a callback past the
// system's limit), never for a slow step alone.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "ui/hook_watchdog.h"
#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kScanA = 0x1E;
constexpr std::uint32_t kScanCtrl = 0x1D;
constexpr std::uint8_t kUsageA = 4;
constexpr std::uint8_t kModLeftCtrl = 0x01;

class HookWatchdogTest : public PanelSimTest {
 protected:
  void SetUp() override {
    PanelSimTest::SetUp();
    device_ = Plug(1);
    CreateServed();
    Click(SlotNode(0, 0));
  }

  void SwitchOn() {
    view_.Flip(*panel_, Switch::Direct);
    ASSERT_TRUE(hooks_.Installed(kHookKeyboardLowLevel));
  }
  std::optional<std::intptr_t> Press(std::uint32_t scan) { return hooks_.Key(scan, false, false); }
  std::optional<std::intptr_t> Release(std::uint32_t scan) { return hooks_.Key(scan, false, true); }
  sim::VirtualHostState Host() const { return device_->Host(0); }

  std::shared_ptr<sim::SimDevice> device_;
};

// What happens after a key went down, and perhaps Windows dropped the hooks.
struct Trigger {
  const char* name;
  // The controller, its clock and the cost of each clock reading.
  std::function<void(PanelController&, std::chrono::steady_clock::time_point&,
                     std::chrono::milliseconds&)>
      run;
  bool dropped;     // Windows dropped the keyboard hook before the trigger
  bool reinstalls;  // the trigger installs the hooks afresh
  bool releases;    // the host is told everything is released first
};

std::ostream& operator<<(std::ostream& out, const Trigger& trigger) {
  return out << trigger.name;
}

class HookWatchdogTriggerTest : public HookWatchdogTest,
                                public ::testing::WithParamInterface<Trigger> {
 protected:
  void Run() { GetParam().run(*panel_, now_, readingCost_); }
};

// A key held while the hook is dropped has its release go to the PC; only a
// re-install that lets go of what the host holds keeps it from riding along in
// every later report. A re-install with the hook in place keeps it, however slow
// the step that asked for it: on a busy PC the operator is still holding the key.
TEST_P(HookWatchdogTriggerTest, AReinstallLetsGoOfWhatTheHostHoldsOnlyWhenAHookWasGone) {
  const Trigger& trigger = GetParam();
  SwitchOn();
  Press(kScanCtrl);
  ASSERT_EQ(Host().modifiers, kModLeftCtrl);
  if (trigger.dropped) {
    hooks_.Drop(kHookKeyboardLowLevel);
    ASSERT_FALSE(Release(kScanCtrl).has_value()) << "the PC gets keys while the hook is gone";
  }
  const int reports = Host().keyboardReports;
  const int installs = hooks_.installs;

  Run();
  readingCost_ = 0ms;

  EXPECT_EQ(hooks_.installs, installs + (trigger.reinstalls ? 1 : 0));
  EXPECT_EQ(hooks_.Installed(kHookKeyboardLowLevel), trigger.reinstalls || !trigger.dropped);
  EXPECT_LE(hooks_.HookCount(kHookKeyboardLowLevel), 1u);
  EXPECT_EQ(Host().modifiers, trigger.releases ? 0 : kModLeftCtrl);
  EXPECT_EQ(Host().keyboardReports, reports + (trigger.releases ? 1 : 0))
      << "one all-released report, or nothing";
  if (trigger.reinstalls) {
    EXPECT_EQ(hooks_.failedUnhooks, trigger.dropped ? 1 : 0) << "the dropped handle is let go";
    Press(kScanA);
    EXPECT_EQ(Host().keys, (std::set<std::uint8_t>{kUsageA}));
    EXPECT_EQ(Host().modifiers, trigger.releases ? 0 : kModLeftCtrl)
        << "what was let go stays out of the tables";
  }
  EXPECT_TRUE(view_.SwitchOn(Switch::Direct));
}

void PeriodUp(PanelController& panel, std::chrono::steady_clock::time_point& now,
              std::chrono::milliseconds&) {
  now += kHookReinstallPeriod;
  panel.HookWatchdogTick();
}
void TickBeforeThePeriod(PanelController& panel, std::chrono::steady_clock::time_point& now,
                         std::chrono::milliseconds&) {
  now += kHookReinstallPeriod - 1ms;
  panel.HookWatchdogTick();
}
void DeviceChange(PanelController& panel, std::chrono::steady_clock::time_point&,
                  std::chrono::milliseconds&) {
  panel.DeviceChange();
}
void SlowStep(PanelController& panel, std::chrono::steady_clock::time_point&,
              std::chrono::milliseconds& cost) {
  cost = kSlowUiStep;
  panel.TimerTick();
}
void SlowDeviceMessages(PanelController& panel, std::chrono::steady_clock::time_point&,
                        std::chrono::milliseconds& cost) {
  cost = kSlowUiStep;
  panel.RunTimed([] {});
}
void QuickStep(PanelController& panel, std::chrono::steady_clock::time_point&,
               std::chrono::milliseconds& cost) {
  cost = kSlowUiStep - 1ms;
  panel.TimerTick();
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, HookWatchdogTriggerTest,
    ::testing::Values(
        // name, run, dropped, reinstalls, releases
        Trigger{"PeriodUpFindsTheHookGone", PeriodUp, true, true, true},
        Trigger{"PeriodUpWithTheHookInPlace", PeriodUp, false, true, false},
        Trigger{"TickBeforeThePeriod", TickBeforeThePeriod, true, false, false},
        Trigger{"DeviceChangeFindsTheHookGone", DeviceChange, true, true, true},
        Trigger{"DeviceChangeWithTheHookInPlace", DeviceChange, false, true, false},
        Trigger{"SlowStepAfterADrop", SlowStep, true, true, true},
        Trigger{"SlowStepWithTheHookInPlace", SlowStep, false, true, false},
        Trigger{"SlowDeviceMessages", SlowDeviceMessages, false, true, false},
        Trigger{"SlowDeviceMessagesAfterADrop", SlowDeviceMessages, true, true, true},
        Trigger{"QuickStep", QuickStep, true, false, false},
        Trigger{"QuickStepWithTheHookInPlace", QuickStep, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// How long a keyboard callback ran, and what its re-install does.
struct SlowCallback {
  const char* name;
  std::chrono::milliseconds took;
  bool releases;  // past the system's limit: its event went to the PC
};

std::ostream& operator<<(std::ostream& out, const SlowCallback& c) {
  return out << c.name;
}

class SlowCallbackTest : public HookWatchdogTest,
                         public ::testing::WithParamInterface<SlowCallback> {};

// A callback is not re-installed from inside its own hook: a slow one leaves the
// re-install to the next tick, before the period is up. Only a callback that ran
// past the system's limit is evidence that its event went to the PC.
TEST_P(SlowCallbackTest, IsFollowedByAReinstallAtTheNextTick) {
  SwitchOn();
  const int installs = hooks_.installs;
  readingCost_ = GetParam().took;
  Press(kScanA);
  readingCost_ = 0ms;
  EXPECT_EQ(hooks_.installs, installs);
  ASSERT_EQ(Host().keys, (std::set<std::uint8_t>{kUsageA}));
  const int reports = Host().keyboardReports;
  panel_->HookWatchdogTick();
  EXPECT_EQ(hooks_.installs, installs + 1);
  EXPECT_EQ(Host().keys.empty(), GetParam().releases);
  EXPECT_EQ(Host().keyboardReports, reports + (GetParam().releases ? 1 : 0));
  panel_->HookWatchdogTick();
  EXPECT_EQ(hooks_.installs, installs + 1) << "owed once, paid once";
  Release(kScanA);
  EXPECT_TRUE(Host().keys.empty());
}

INSTANTIATE_TEST_SUITE_P(Callbacks, SlowCallbackTest,
                         ::testing::Values(
                             // name, took, releases
                             SlowCallback{"Slow", kSlowUiStep, false},
                             SlowCallback{"JustBelowTheLimit", kHookCallbackLimit - 1ms, false},
                             SlowCallback{"PastTheLimit", kHookCallbackLimit, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HookWatchdogTest, AReinstallKeepsWhatTheHostHoldsAndSendsNothing) {
  view_.Click(*panel_, CheckBox::Mouse);
  SwitchOn();
  ASSERT_TRUE(hooks_.Installed(kHookMouseLowLevel));
  Press(kScanCtrl);
  const sim::VirtualHostState before = Host();
  ASSERT_EQ(before.modifiers, kModLeftCtrl);
  const int installs = hooks_.installs;

  now_ += kHookReinstallPeriod;
  panel_->HookWatchdogTick();

  EXPECT_EQ(hooks_.installs, installs + 2) << "both active hooks";
  EXPECT_EQ(hooks_.HookCount(kHookKeyboardLowLevel), 1u);
  EXPECT_EQ(hooks_.HookCount(kHookMouseLowLevel), 1u);
  EXPECT_EQ(Host().TotalReports(), before.TotalReports());
  EXPECT_EQ(Host().modifiers, kModLeftCtrl);
  EXPECT_EQ(Release(kScanCtrl), std::optional<std::intptr_t>(1)) << "swallowed and forwarded";
  EXPECT_EQ(Host().modifiers, 0);
  EXPECT_EQ(Host().keyboardReports, before.keyboardReports + 1);
}

TEST_F(HookWatchdogTest, NothingIsInstalledWhileDirectControlIsOff) {
  SwitchOn();
  view_.Flip(*panel_, Switch::Direct);
  ASSERT_FALSE(hooks_.Installed(kHookKeyboardLowLevel));
  const int installs = hooks_.installs;

  panel_->DeviceChange();
  now_ += 10 * kHookReinstallPeriod;
  panel_->HookWatchdogTick();
  readingCost_ = kSlowUiStep;
  panel_->TimerTick();

  EXPECT_EQ(hooks_.installs, installs);
  EXPECT_FALSE(hooks_.Installed(kHookKeyboardLowLevel));
  EXPECT_FALSE(panel_->Watchdog().Running());
}

// The stop chord ends direct control from inside the keyboard callback; the
// watchdog stops with it and re-installs nothing later.
TEST_F(HookWatchdogTest, TheStopChordStopsTheWatchdog) {
  constexpr std::uint32_t kScanShift = 0x2A;
  constexpr std::uint32_t kScanF12 = 0x58;
  SwitchOn();
  Press(kScanCtrl);
  Press(kScanShift);
  Press(kScanF12);
  ASSERT_FALSE(view_.SwitchOn(Switch::Direct));
  EXPECT_FALSE(panel_->Watchdog().Running());
  now_ += kHookReinstallPeriod;
  panel_->HookWatchdogTick();
  EXPECT_FALSE(hooks_.Installed(kHookKeyboardLowLevel));
}

}  // namespace
}  // namespace zek::uitest
