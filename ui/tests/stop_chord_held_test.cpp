// The stop chord is recognised from the keys the operator holds, whatever the
// forwarding's tables forgot: after a release of everything, F12 with Ctrl+Shift
// still held is never forwarded and ends direct control. And on a busy PC, slow
// UI steps alone let go of nothing the operator holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "ui/hook_watchdog.h"
#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kScanCtrl = 0x1D;
constexpr std::uint32_t kScanShift = 0x2A;
constexpr std::uint32_t kScanH = 0x23;
constexpr std::uint32_t kScanF12 = 0x58;
constexpr std::uint8_t kUsageH = 11;
constexpr std::uint8_t kUsageF12 = 69;
constexpr std::uint8_t kModLeftCtrl = 0x01;
constexpr std::uint8_t kModLeftShift = 0x02;

class StopChordHeldTest : public PanelSimTest {
 protected:
  // Two devices, both checked; the first leads.
  void SetUp() override {
    PanelSimTest::SetUp();
    CreateServedGroup(2);
    Click(SlotNode(0, 0));
    view_.Flip(*panel_, Switch::Direct);
    ASSERT_TRUE(hooks_.Installed(kHookKeyboardLowLevel));
  }

  void Press(std::uint32_t scan) { hooks_.Key(scan, false, false); }
  bool HostsReach(const std::function<bool(const sim::VirtualHostState&)>& done) {
    return PumpUntil([&] {
      return std::all_of(devices_.begin(), devices_.end(),
                         [&](const auto& d) { return done(d->Host(0)); });
    });
  }
  static bool Released(const sim::VirtualHostState& host) {
    return host.keys.empty() && host.modifiers == 0;
  }
  static bool GotF12(const sim::VirtualHostState& host) {
    return std::find(host.pressed.begin(), host.pressed.end(), kUsageF12) != host.pressed.end();
  }
  void ExpectTheChordEndedDirectControl() {
    EXPECT_FALSE(view_.SwitchOn(Switch::Direct));
    EXPECT_FALSE(hooks_.Installed(kHookKeyboardLowLevel));
    ASSERT_TRUE(HostsReach(Released));
    for (const auto& device : devices_) EXPECT_FALSE(GotF12(device->Host(0)));
  }
};

// How Ctrl and Shift came to be held without the tables knowing, and what let go.
struct Forgetting {
  const char* name;
  void (*run)(StopChordHeldTest&, FakeHookSystem&, PanelController&,
              std::chrono::steady_clock::time_point&, std::chrono::milliseconds&);
};

std::ostream& operator<<(std::ostream& out, const Forgetting& f) {
  return out << f.name;
}

class StopChordAfterAReleaseTest : public StopChordHeldTest,
                                   public ::testing::WithParamInterface<Forgetting> {
 public:
  void Hold() {
    Press(kScanCtrl);
    Press(kScanShift);
  }
};

TEST_P(StopChordAfterAReleaseTest, F12IsNeverForwardedAndEndsDirectControl) {
  GetParam().run(*this, hooks_, *panel_, now_, readingCost_);
  readingCost_ = 0ms;
  ASSERT_TRUE(view_.SwitchOn(Switch::Direct));
  ASSERT_TRUE(hooks_.Installed(kHookKeyboardLowLevel));
  ASSERT_TRUE(HostsReach(Released)) << "the watchdog let go of Ctrl and Shift";
  ASSERT_EQ(panel_->Hid().KeyCount(), 0) << "and the tables forgot them";

  Press(kScanF12);

  ExpectTheChordEndedDirectControl();
}

INSTANTIATE_TEST_SUITE_P(Ways, StopChordAfterAReleaseTest,
                         ::testing::Values(
                             // The hook was found gone: the release of everything, then F12.
                             Forgetting{"HookFoundGone",
                                        [](StopChordHeldTest& test, FakeHookSystem& hooks,
                                           PanelController& panel, auto& now, auto&) {
                                          static_cast<StopChordAfterAReleaseTest&>(test).Hold();
                                          hooks.Drop(kHookKeyboardLowLevel);
                                          now += kHookReinstallPeriod;
                                          panel.HookWatchdogTick();
                                        }},
                             // A callback ran past the system's limit.
                             Forgetting{"CallbackPastTheLimit",
                                        [](StopChordHeldTest& test, FakeHookSystem&,
                                           PanelController& panel, auto&, auto& cost) {
                                          cost = kHookCallbackLimit;
                                          static_cast<StopChordAfterAReleaseTest&>(test).Hold();
                                          cost = 0ms;
                                          panel.HookWatchdogTick();
                                        }},
                             // Ctrl and Shift went down while the hook was gone: only the system's
                             // key state knows them.
                             Forgetting{"ModifiersPressedWhileTheHookWasGone",
                                        [](StopChordHeldTest& test, FakeHookSystem& hooks,
                                           PanelController& panel, auto& now, auto&) {
                                          hooks.Drop(kHookKeyboardLowLevel);
                                          static_cast<StopChordAfterAReleaseTest&>(test).Hold();
                                          now += kHookReinstallPeriod;
                                          panel.HookWatchdogTick();
                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The operator holds Shift and types on a busy PC, every UI step slow: the hosts
// get Shift+h, and the chord ends direct control with the hosts released.
TEST_F(StopChordHeldTest, SlowStepsLetGoOfNothingTheOperatorHolds) {
  constexpr auto kBusyStep = 1400ms;
  Press(kScanCtrl);
  readingCost_ = kBusyStep;
  panel_->TimerTick();
  panel_->RunTimed([] {});
  readingCost_ = 0ms;
  Press(kScanShift);
  readingCost_ = kBusyStep;
  panel_->TimerTick();
  panel_->HookWatchdogTick();
  readingCost_ = 0ms;
  Press(kScanH);
  ASSERT_TRUE(HostsReach([](const auto& h) {
    return h.keys == std::set<std::uint8_t>{kUsageH} &&
           h.modifiers == (kModLeftCtrl | kModLeftShift);
  }));

  Press(kScanF12);

  ExpectTheChordEndedDirectControl();
}

}  // namespace
}  // namespace zek::uitest
