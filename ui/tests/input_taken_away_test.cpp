// Windows takes the keyboard away from the hooks: a window of a program running as
// administrator comes to the front, the session is locked or switched, another
// desktop takes the input, the session ends. The keys held then go up where the
// hooks never see it, so the lead and every member hear everything released, as
// when the stop chord ends direct control.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "common/texts.h"
#include "direct/input_messages.h"
#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

constexpr std::uint32_t kScanA = 0x1E;
constexpr std::uint32_t kScanB = 0x30;
constexpr std::uint8_t kUsageA = 4;
constexpr std::uint8_t kUsageB = 5;
constexpr std::uint8_t kLeftButton = 0x01;
constexpr std::uint32_t kOwnPid = 100;
constexpr std::uint32_t kElevatedPid = 300;

// A desktop with one program running as administrator.
class OneElevatedProgram final : public ForegroundSystem {
 public:
  std::uint32_t CurrentProcessId() override { return kOwnPid; }
  std::optional<std::uint32_t> IntegrityLevel(std::uint32_t pid) override {
    return pid == kElevatedPid ? kIntegrityHigh : kIntegrityMedium;
  }
  bool Watch(std::function<void(std::uint32_t)> changed) override {
    changed_ = std::move(changed);
    return true;
  }
  void Unwatch() override { changed_ = nullptr; }
  std::uint32_t ForegroundProcessId() override { return foreground_; }
  // The system reports a new foreground window.
  void Change(std::uint32_t pid) {
    foreground_ = pid;
    if (changed_) changed_(pid);
  }

 private:
  std::uint32_t foreground_ = kOwnPid;
  std::function<void(std::uint32_t)> changed_;
};

using Devices = std::vector<std::shared_ptr<sim::SimDevice>>;

class InputTakenAwayTest : public PanelSimTest {
 protected:
  // Three devices, every one checked; the first leads.
  void SetUp() override {
    PanelSimTest::SetUp();
    foreground_ = &desktop_;
    CreateServedGroup(3);
    view_.Click(*panel_, CheckBox::Mouse);
    view_.Flip(*panel_, Switch::Direct);
    ASSERT_TRUE(hooks_.Installed(kHookKeyboardLowLevel));
  }

  void HoldKeyAndButton() {
    hooks_.Key(kScanA, false, false);
    hooks_.Mouse(kWmLButtonDown, 100, 100, ++time_);
  }
  bool HostsReach(const std::function<bool(const sim::VirtualHostState&)>& done) {
    return PumpUntil([&] {
      return std::all_of(devices_.begin(), devices_.end(),
                         [&](const auto& d) { return done(d->Host(0)); });
    });
  }
  static bool Holds(const sim::VirtualHostState& host) {
    return host.keys == std::set<std::uint8_t>{kUsageA} && host.buttons == kLeftButton;
  }
  static bool Released(const sim::VirtualHostState& host) {
    return host.keys.empty() && host.modifiers == 0 && host.buttons == 0;
  }

  OneElevatedProgram desktop_;
  std::uint32_t time_ = 1000;
};

struct Taking {
  const char* name;
  void (*take)(PanelController&, OneElevatedProgram&);
  bool directStays;  // direct control is still on afterwards
};

std::ostream& operator<<(std::ostream& out, const Taking& t) {
  return out << t.name;
}

class InputTakenAwayWayTest : public InputTakenAwayTest,
                              public ::testing::WithParamInterface<Taking> {};

TEST_P(InputTakenAwayWayTest, TheLeadAndEveryMemberEndReleased) {
  HoldKeyAndButton();
  ASSERT_TRUE(HostsReach(Holds));

  GetParam().take(*panel_, desktop_);

  ASSERT_TRUE(HostsReach(Released));
  EXPECT_EQ(panel_->Hid().KeyCount(), 0) << "the tables are forgotten";
  EXPECT_EQ(view_.SwitchOn(Switch::Direct), GetParam().directStays);
  if (!GetParam().directStays) return;
  // What comes next starts from empty tables: the key let go does not ride along.
  hooks_.Key(kScanB, false, false);
  ASSERT_TRUE(HostsReach([](const auto& h) { return h.keys == std::set<std::uint8_t>{kUsageB}; }));
  for (const auto& device : devices_) {
    EXPECT_EQ(device->Host(0).pressed, (std::vector<std::uint8_t>{kUsageA, kUsageB}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, InputTakenAwayWayTest,
    ::testing::Values(
        Taking{"AnElevatedWindowInFront",
               [](PanelController&, OneElevatedProgram& desktop) { desktop.Change(kElevatedPid); },
               true},
        Taking{"SessionOrDesktopChanged",
               [](PanelController& panel, OneElevatedProgram&) { panel.InputTakenAway(); }, true},
        Taking{"SessionEnds",
               [](PanelController& panel, OneElevatedProgram&) { panel.EndSession(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The process may be ended as soon as the end of the session has been answered:
// every host has heard the release by then, without the UI thread running again.
TEST_F(InputTakenAwayTest, TheSessionsEndIsAnsweredOnlyOnceEveryHostHeardTheRelease) {
  HoldKeyAndButton();
  ASSERT_TRUE(HostsReach(Holds));
  panel_->EndSession();
  for (const auto& device : devices_) {
    EXPECT_TRUE(Released(device->Host(0))) << device->Identity().serialNumber;
  }
}

// The hint says what the operator sees, as before; the release goes out once per
// change to such a window, not at every notice.
TEST_F(InputTakenAwayTest, TheHintStaysAsItIsAndOnlyTheChangeToTheWindowReleases) {
  HoldKeyAndButton();
  ASSERT_TRUE(HostsReach(Holds));
  desktop_.Change(kElevatedPid);
  EXPECT_EQ(view_.hintText, texts::kElevatedForeground);
  ASSERT_TRUE(HostsReach(Released));
  const int reports = devices_[0]->Host(0).TotalReports();
  desktop_.Change(kElevatedPid);
  EXPECT_EQ(devices_[0]->Host(0).TotalReports(), reports);
  desktop_.Change(kOwnPid);
  EXPECT_EQ(view_.hintText, texts::kPanelHint);
}

}  // namespace
}  // namespace zek::uitest
