// Group control through the controller on simulated devices: membership by the
// tree's check boxes, direct control and media keys mirrored to every member, every
// way direct control ends releasing every member, and the script actions with one
// summary box.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "direct/input_messages.h"
#include "emulhid/hid_types.h"
#include "ui/group_script_summary.h"
#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

using Box = RecordingPanelView::Box;

constexpr std::uint32_t kScanA = 0x1E;
constexpr std::uint32_t kScanB = 0x30;
constexpr std::uint32_t kScanCtrl = 0x1D;
constexpr std::uint32_t kScanShift = 0x2A;
constexpr std::uint32_t kScanF12 = 0x58;
constexpr std::uint8_t kUsageA = 4;
constexpr std::uint8_t kUsageB = 5;
constexpr std::uint8_t kLeftButton = 0x01;
constexpr int kMediaVolumeUp = 9;  // Button10: Volume Increment
constexpr std::uint16_t kUsageVolumeUp = 0x0E9;

class GroupTest : public PanelSimTest {
 protected:
  // Three devices; the first leads, and every one is checked (the lead's box must
  // not make it get anything twice).
  void SetUp() override {
    PanelSimTest::SetUp();
    for (int i = 1; i <= 3; ++i) Plug(i);
    CreateServed();
    for (std::size_t d = 0; d < 3; ++d) CheckDevice(d, true);
  }

  void CheckDevice(std::size_t d, bool checked) {
    view_.CheckNode(*panel_, DeviceNode(d), checked);
  }
  bool BoxChecked(std::size_t d) const {
    const auto found = view_.treeChecks.find(DeviceNode(d));
    return found != view_.treeChecks.end() && found->second;
  }
  std::size_t GroupSize() const { return panel_->Group().Members().size(); }

  void SwitchOn() {
    view_.Flip(*panel_, Switch::Direct);
    ASSERT_TRUE(hooks_.Installed(kHookKeyboardLowLevel));
  }
  void Press(std::uint32_t scan) { hooks_.Key(scan, false, false); }
  void Release(std::uint32_t scan) { hooks_.Key(scan, false, true); }
  void Button(std::uint32_t message) { hooks_.Mouse(message, 100, 100, ++time_); }

  // Waits until every listed device's host at slot satisfies done.
  bool HostsReach(const std::vector<std::shared_ptr<sim::SimDevice>>& devices, int slot,
                  const std::function<bool(const sim::VirtualHostState&)>& done) {
    return PumpUntil([&] {
      return std::all_of(devices.begin(), devices.end(),
                         [&](const auto& d) { return done(d->Host(slot)); });
    });
  }
  static bool Holds(const sim::VirtualHostState& host) {
    return host.keys == std::set<std::uint8_t>{kUsageA} && host.buttons == kLeftButton;
  }
  static bool Released(const sim::VirtualHostState& host) {
    return host.keys.empty() && host.modifiers == 0 && host.buttons == 0;
  }

  std::uint32_t time_ = 1000;
};

// --- Membership

TEST_F(GroupTest, CheckedDevicesFormTheGroupAndTheStatusBarCountsThem) {
  EXPECT_EQ(GroupSize(), 3u);
  EXPECT_TRUE(BoxChecked(0) && BoxChecked(1) && BoxChecked(2));
  EXPECT_EQ(view_.groupCountText, "群控：3台设备");
  CheckDevice(1, false);
  EXPECT_EQ(view_.groupCountText, "群控：2台设备");
  CheckDevice(0, false);
  CheckDevice(2, false);
  EXPECT_EQ(GroupSize(), 0u);
  EXPECT_EQ(view_.groupCountText, "");
}

TEST_F(GroupTest, ASlotNodeHasNoBox) {
  view_.CheckNode(*panel_, SlotNode(1, 0), true);
  EXPECT_FALSE(view_.treeChecks.at(SlotNode(1, 0)));
  EXPECT_EQ(GroupSize(), 3u);
}

struct RefusedCase {
  const char* name;
  sim::SimFaults faults;
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}
class RefusedMemberTest : public GroupTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedMemberTest, ADeviceThatCannotBeReachedCannotBeChecked) {
  const auto device = Plug(4, GetParam().faults);
  panel_->DeviceChange();
  ASSERT_TRUE(PumpUntil([&] { return view_.Roots().size() == 4; }));
  CheckDevice(3, true);
  EXPECT_FALSE(BoxChecked(3));
  EXPECT_EQ(GroupSize(), 3u);
  EXPECT_EQ(view_.groupCountText, "群控：3台设备");
  panel_->MediaKeyClicked(kMediaVolumeUp);
  ASSERT_TRUE(HostsReach({devices_[1], devices_[2]}, 0,
                         [](const auto& h) { return h.consumerPressed.size() == 1; }));
  EXPECT_EQ(device->Host(0).TotalReports(), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, RefusedMemberTest,
                         ::testing::Values(RefusedCase{"Counterfeit",
                                                       {.auth = sim::AuthFault::Counterfeit}},
                                           RefusedCase{"Unanswered", {.silent = true}}),
                         [](const auto& info) { return std::string(info.param.name); });

class NothingCheckedTest : public PanelSimTest {};

TEST_F(NothingCheckedTest, TheTreeShowsNoBoxAndNoCountAndOnlyTheSelectedDeviceGetsInput) {
  Plug(1);
  Plug(2);
  CreateServed();
  panel_->MediaKeyClicked(kMediaVolumeUp);
  EXPECT_EQ(devices_[0]->Host(0).consumerPressed, std::vector<std::uint16_t>{kUsageVolumeUp});
  EXPECT_TRUE(view_.treeChecks.empty());
  EXPECT_EQ(view_.groupCountWrites, 0);
  EXPECT_EQ(EntryOf(*devices_[1])->writer->Queued(), 0u) << "nothing was posted to it";
  EXPECT_EQ(devices_[1]->Host(0).TotalReports(), 0);
}

TEST_F(GroupTest, AMemberPulledOutLeavesAtOnceAndRejoinsWhenAdmittedAgain) {
  const auto second = devices_[1];
  Unplug(second);
  panel_->DeviceChange();
  EXPECT_EQ(GroupSize(), 2u);
  EXPECT_EQ(view_.groupCountText, "群控：2台设备");

  const auto again = Plug(2);
  panel_->DeviceChange();
  ASSERT_TRUE(PumpUntilServed());
  EXPECT_TRUE(BoxChecked(2)) << "the new node, last in the tree, is checked again";
  EXPECT_EQ(view_.groupCountText, "群控：3台设备");
  panel_->MediaKeyClicked(kMediaVolumeUp);
  ASSERT_TRUE(HostsReach({again}, 0, [](const auto& h) { return h.consumerPressed.size() == 1; }));
}

// --- What mirrors

TEST_F(GroupTest, AMediaKeyReachesEveryMemberOnce) {
  panel_->MediaKeyClicked(kMediaVolumeUp);
  ASSERT_TRUE(HostsReach(devices_, 0, [](const auto& h) { return h.consumerReports == 2; }));
  for (const auto& device : devices_) {
    EXPECT_EQ(device->Host(0).consumerPressed, std::vector<std::uint16_t>{kUsageVolumeUp});
    EXPECT_EQ(device->Host(0).consumer, 0);
  }
}

TEST_F(GroupTest, DirectControlReachesEveryMemberAtTheLeadsSlot) {
  Click(SlotNode(0, 1));
  SwitchOn();
  Press(kScanA);
  ASSERT_TRUE(HostsReach(devices_, 1, [](const auto& h) { return h.keys.size() == 1; }));
  Release(kScanA);
  Press(kScanB);
  ASSERT_TRUE(HostsReach(devices_, 1,
                         [](const auto& h) { return h.keys == std::set<std::uint8_t>{kUsageB}; }));
  for (const auto& device : devices_) {
    EXPECT_EQ(device->Host(1).pressed, (std::vector<std::uint8_t>{kUsageA, kUsageB}));
    EXPECT_EQ(device->Host(0).TotalReports(), 0);
    EXPECT_EQ(device->Host(2).TotalReports(), 0);
  }
}

// --- Every way direct control ends releases every member

class GroupEndTest;
struct EndCase {
  const char* name;
  void (GroupEndTest::*end)();
  bool leadGone;
  bool tablesForgotten = true;  // the close only releases: nothing comes after it
};
void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}
class GroupEndTest : public GroupTest, public ::testing::WithParamInterface<EndCase> {
 public:
  void SwitchOff() { view_.Flip(*panel_, Switch::Direct); }
  void StopChord() {
    Press(kScanCtrl);
    Press(kScanShift);
    Press(kScanF12);
  }
  void PullLead() {
    Unplug(devices_[0]);
    panel_->DeviceChange();
  }
  void Close() { panel_->FormClose(); }
  void SelectOther() { Click(DeviceNode(1)); }
};

TEST_P(GroupEndTest, EveryMemberThatGotInputEndsReleased) {
  view_.Click(*panel_, CheckBox::Mouse);
  SwitchOn();
  const std::vector<std::shared_ptr<sim::SimDevice>> members(devices_.begin() + 1, devices_.end());
  const std::vector<std::shared_ptr<sim::SimDevice>> all = devices_;
  Press(kScanA);
  Button(kWmLButtonDown);
  ASSERT_TRUE(HostsReach(all, 0, Holds));

  (this->*GetParam().end)();

  ASSERT_TRUE(HostsReach(members, 0, Released));
  if (!GetParam().leadGone) {
    EXPECT_TRUE(Released(all[0]->Host(0)));
  }
  if (GetParam().tablesForgotten) {
    EXPECT_EQ(panel_->Hid().KeyCount(), 0) << "the tables are forgotten";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, GroupEndTest,
    ::testing::Values(EndCase{"SwitchOff", &GroupEndTest::SwitchOff, false},
                      EndCase{"StopChord", &GroupEndTest::StopChord, false},
                      EndCase{"LeadPulledOut", &GroupEndTest::PullLead, true},
                      EndCase{"WindowClosed", &GroupEndTest::Close, false, false},
                      EndCase{"AnotherDeviceSelected", &GroupEndTest::SelectOther, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The hook watchdog's periodic re-install: every member ends as the lead does,
// whatever the re-install does to the lead.
TEST_F(GroupTest, AReinstallLeavesEveryMemberAsItLeavesTheLead) {
  view_.Click(*panel_, CheckBox::Mouse);
  SwitchOn();
  Press(kScanA);
  Button(kWmLButtonDown);
  ASSERT_TRUE(HostsReach(devices_, 0, Holds));
  now_ += kHookReinstallPeriod;
  panel_->HookWatchdogTick();
  for (const std::size_t d : {1u, 2u}) {
    ASSERT_TRUE(EntryOf(*devices_[d])
                    ->writer->Drain(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
  }
  const sim::VirtualHostState lead = devices_[0]->Host(0);
  for (const std::size_t d : {1u, 2u}) {
    const sim::VirtualHostState member = devices_[d]->Host(0);
    EXPECT_EQ(member.keys, lead.keys);
    EXPECT_EQ(member.modifiers, lead.modifiers);
    EXPECT_EQ(member.buttons, lead.buttons);
    EXPECT_EQ(member.TotalReports(), lead.TotalReports());
  }
}

TEST_F(GroupTest, AMemberUncheckedWhileHoldingHearsEverythingReleased) {
  view_.Click(*panel_, CheckBox::Mouse);
  SwitchOn();
  Press(kScanA);
  Button(kWmLButtonDown);
  ASSERT_TRUE(HostsReach(devices_, 0, Holds));
  CheckDevice(2, false);
  ASSERT_TRUE(HostsReach({devices_[2]}, 0, Released));
  EXPECT_TRUE(Holds(devices_[0]->Host(0)));
  EXPECT_TRUE(Holds(devices_[1]->Host(0)));
  Release(kScanA);
  ASSERT_TRUE(HostsReach({devices_[1]}, 0, [](const auto& h) { return h.keys.empty(); }));
  EXPECT_EQ(devices_[2]->Host(0).pressed, std::vector<std::uint8_t>{kUsageA}) << "no more input";
}

TEST_F(GroupTest, AMemberUncheckedWhileTouchingHearsTheContactLifted) {
  view_.Click(*panel_, CheckBox::Mouse);
  view_.Click(*panel_, CheckBox::Touch);
  SwitchOn();
  hooks_.Mouse(kWmMouseMove, 200, 300, ++time_);
  Button(kWmLButtonDown);
  const auto touching = [](const sim::VirtualHostState& h) { return h.touchTip; };
  const auto lifted = [](const sim::VirtualHostState& h) { return !h.touchTip && !h.touchContact; };
  ASSERT_TRUE(HostsReach(devices_, 0, touching));
  CheckDevice(1, false);
  ASSERT_TRUE(HostsReach({devices_[1]}, 0, lifted));
  EXPECT_TRUE(touching(devices_[0]->Host(0)));
  EXPECT_TRUE(touching(devices_[2]->Host(0)));
  view_.Flip(*panel_, Switch::Direct);
  ASSERT_TRUE(HostsReach({devices_[0], devices_[2]}, 0, lifted));
}

TEST_F(GroupTest, AMemberPulledOutMidInputLeavesTheOthersAsTheyAreAndRejoinsReleased) {
  SwitchOn();
  Press(kScanA);
  ASSERT_TRUE(HostsReach(devices_, 0, [](const auto& h) { return h.keys.size() == 1; }));
  const auto second = devices_[1];
  Unplug(second);
  panel_->DeviceChange();
  EXPECT_TRUE(view_.SwitchOn(Switch::Direct));
  Release(kScanA);
  ASSERT_TRUE(
      HostsReach({devices_[0], devices_[1]}, 0, [](const auto& h) { return h.keys.empty(); }));

  // Plugged in again: a new device of the table, checked again once admitted.
  const auto again = Plug(2);
  panel_->DeviceChange();
  ASSERT_TRUE(PumpUntilServed());
  Press(kScanB);
  ASSERT_TRUE(HostsReach({again}, 0, [](const auto& h) { return h.keys.size() == 1; }));
  EXPECT_EQ(again->Host(0).keys, std::set<std::uint8_t>{kUsageB});
  view_.Flip(*panel_, Switch::Direct);
  ASSERT_TRUE(HostsReach({again}, 0, Released));
}

// --- Scripts

class GroupScriptTest : public GroupTest {
 protected:
  void Load(const std::string& text) {
    files_.Put("group.txt", text);
    view_.fileAnswers.push_back("group.txt");
    panel_->OpenFileClicked();
  }
  std::string Caption(std::size_t d) const {
    return "SIM-" + std::to_string(d + 1) + " (" + devices_[d]->Identity().serialNumber + ")";
  }
};

TEST_F(GroupScriptTest, AWriteReachesEveryMemberAndShowsOneBox) {
  Load("keydown 4\nkeyup 4\n");
  panel_->DownloadClicked();
  ASSERT_TRUE(PumpUntil([&] { return !view_.boxes.empty(); }));
  EXPECT_EQ(view_.boxes,
            (std::vector<Box>{{"脚本", "3/3台设备写入脚本完成 (2行)", BoxIcon::Information}}));
  for (const auto& device : devices_) {
    EXPECT_EQ(device->StoredScript(), devices_[0]->StoredScript());
    EXPECT_FALSE(device->HasDefaultScript());
  }
}

TEST_F(GroupScriptTest, AMemberThatDoesNotAnswerIsListedOnceTheWaitIsOver) {
  devices_[2]->SetFaults({.silent = true});
  Load("keydown 4\n");
  panel_->DownloadClicked();
  ASSERT_TRUE(PumpUntil(
      [&] { return !devices_[2]->HasDefaultScript() && panel_->GroupSummary().Answered() == 2; }));
  panel_->TimerTick();
  EXPECT_TRUE(view_.boxes.empty()) << "still within the wait";
  now_ += kGroupAnswerWait;
  ASSERT_TRUE(PumpUntil([&] {
    panel_->TimerTick();
    return !view_.boxes.empty();
  }));
  EXPECT_EQ(view_.boxes,
            (std::vector<Box>{{"脚本", "2/3台设备写入脚本完成 (1行)\n未应答：\n" + Caption(2),
                               BoxIcon::Warning}}));
}

TEST_F(GroupScriptTest, ARestoreReachesEveryMemberAndShowsOneBox) {
  Load("keydown 4\n");
  panel_->DownloadClicked();
  ASSERT_TRUE(PumpUntil([&] { return !view_.boxes.empty(); }));
  view_.boxes.clear();
  panel_->EraseScriptClicked();
  ASSERT_TRUE(PumpUntil([&] { return !view_.boxes.empty(); }));
  EXPECT_EQ(view_.boxes,
            (std::vector<Box>{{"脚本", "3/3台设备还原默认脚本完成", BoxIcon::Information}}));
  for (const auto& device : devices_) EXPECT_TRUE(device->HasDefaultScript());
}

TEST_F(GroupScriptTest, TheRunSwitchAndTheAutoRunItemReachEveryMember) {
  view_.Flip(*panel_, Switch::Script);
  ASSERT_TRUE(PumpUntil([&] {
    return std::all_of(devices_.begin(), devices_.end(),
                       [](const auto& d) { return d->ScriptRunning(); });
  }));
  view_.popupAnswers.push_back(PopupItem::AutoScript);
  Click(DeviceNode(0), MouseButton::Right);
  ASSERT_TRUE(PumpUntil([&] {
    return std::all_of(devices_.begin(), devices_.end(),
                       [](const auto& d) { return d->Settings().autoScript; });
  }));
}

TEST_F(GroupScriptTest, AResetStaysWithTheSelectedDevice) {
  view_.popupAnswers.push_back(PopupItem::Reset);
  Click(DeviceNode(0), MouseButton::Right);
  ASSERT_TRUE(PumpUntil([&] { return devices_[0]->ResetCount() == 1; }));
  panel_->MediaKeyClicked(kMediaVolumeUp);  // behind the reset in every writer
  ASSERT_TRUE(HostsReach({devices_[1], devices_[2]}, 0,
                         [](const auto& h) { return h.consumerReports == 2; }));
  EXPECT_EQ(devices_[1]->ResetCount(), 0);
  EXPECT_EQ(devices_[2]->ResetCount(), 0);
}

}  // namespace
}  // namespace zek::uitest
