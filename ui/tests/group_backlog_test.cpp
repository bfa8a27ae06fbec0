// Group control with a member that is slow or stalled: whatever waits in its writer,
// the newest input state reaches it once it writes again, a release is never lost
// or overtaken, a script it cannot take whole is reported failed for it alone, and
// the close releases it within its drain.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "core/senders.h"
#include "emulhid/hid_types.h"
#include "protocol/commands.h"
#include "script/script_table.h"
#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

constexpr std::uint32_t kScanA = 0x1E;
constexpr std::uint32_t kScanB = 0x30;
constexpr std::uint32_t kScanC = 0x2E;
constexpr std::uint8_t kUsageA = 4;
constexpr std::uint8_t kUsageB = 5;
constexpr std::uint8_t kUsageC = 6;
constexpr int kMediaVolumeUp = 9;  // Button10: Volume Increment
constexpr std::uint16_t kUsageVolumeUp = 0x0E9;
// More frames than a writer ever held before its queue was full.
constexpr int kFloodTaps = 300;
constexpr std::size_t kMember = 1;

class GroupBacklogTest : public PanelSimTest {
 protected:
  // Three devices, every one checked; the first leads.
  void SetUp() override {
    PanelSimTest::SetUp();
    CreateServedGroup(3);
  }

  void SwitchDirect() { view_.Flip(*panel_, Switch::Direct); }
  void Press(std::uint32_t scan) { hooks_.Key(scan, false, false); }
  void Release(std::uint32_t scan) { hooks_.Key(scan, false, true); }
  // A held while B is tapped `taps` times.
  void HoldATapB(int taps) {
    Press(kScanA);
    for (int i = 0; i < taps; ++i) {
      Press(kScanB);
      Release(kScanB);
    }
  }
  bool Drained(std::size_t d) {
    return EntryOf(*devices_[d])
        ->writer->Drain(std::chrono::steady_clock::now() + std::chrono::seconds(60));
  }
  static bool Released(const sim::VirtualHostState& host) {
    return host.keys.empty() && host.modifiers == 0 && host.buttons == 0;
  }
};

TEST_F(GroupBacklogTest, AStalledMemberThatRecoversEndsHoldingNothing) {
  devices_[kMember]->SetFaults({.stallWrites = true});
  SwitchDirect();
  HoldATapB(kFloodTaps);
  SwitchDirect();  // off: everything released
  devices_[kMember]->SetFaults({});
  ASSERT_TRUE(Drained(kMember));
  EXPECT_TRUE(Released(devices_[kMember]->Host(0))) << "the release was dropped";
  EXPECT_GE(devices_[kMember]->Host(0).TotalReports(), 1);
  ASSERT_TRUE(PumpUntil([&] { return Released(devices_[0]->Host(0)); }));
}

TEST_F(GroupBacklogTest, AMediaKeyToAStalledMemberIsReleasedWhenItRecovers) {
  devices_[kMember]->SetFaults({.stallWrites = true});
  SwitchDirect();
  HoldATapB(kFloodTaps);
  SwitchDirect();
  panel_->MediaKeyClicked(kMediaVolumeUp);
  devices_[kMember]->SetFaults({});
  ASSERT_TRUE(Drained(kMember));
  const sim::VirtualHostState host = devices_[kMember]->Host(0);
  EXPECT_EQ(host.consumerPressed, std::vector<std::uint16_t>{kUsageVolumeUp});
  EXPECT_EQ(host.consumer, 0) << "the media key was left pressed";
  EXPECT_TRUE(Released(host));
}

// The close's drain is short: the release must not wait behind the member's backlog.
TEST_F(GroupBacklogTest, TheCloseReleasesASlowMember) {
  devices_[kMember]->SetFaults({.frameTime = std::chrono::milliseconds(10)});
  SwitchDirect();
  constexpr int kTaps = 40;
  HoldATapB(kTaps);
  panel_->FormClose();
  // The writers are joined: what the member's host holds now is final.
  const sim::VirtualHostState host = devices_[kMember]->Host(0);
  EXPECT_TRUE(Released(host)) << "keys held: " << host.keys.size();
  EXPECT_TRUE(Released(devices_[0]->Host(0)));
}

// A member with a backlog becomes the lead: the operator's new key is the last word,
// neither overtaken by a stale press nor let go by a stale release.
TEST_F(GroupBacklogTest, AMemberWithABacklogSelectedAsTheLeadKeepsTheNewKey) {
  devices_[kMember]->SetFaults({.frameTime = std::chrono::milliseconds(5)});
  SwitchDirect();
  constexpr int kTaps = 40;
  HoldATapB(kTaps);
  Release(kScanA);
  Click(DeviceNode(kMember));
  // Another device selected ends direct control; the operator switches it on again.
  ASSERT_FALSE(view_.SwitchOn(Switch::Direct));
  SwitchDirect();
  Press(kScanC);
  ASSERT_TRUE(Drained(kMember));
  const sim::VirtualHostState host = devices_[kMember]->Host(0);
  EXPECT_EQ(host.keys, std::set<std::uint8_t>{kUsageC}) << "a stale report came after the key";
  ASSERT_FALSE(host.pressed.empty());
  EXPECT_EQ(host.pressed.back(), kUsageC);
  EXPECT_EQ(std::count(host.pressed.begin(), host.pressed.end(), kUsageC), 1);
  EXPECT_NE(std::find(host.pressed.begin(), host.pressed.end(), kUsageA), host.pressed.end());
}

class GroupBacklogScriptTest : public GroupBacklogTest {
 protected:
  void LoadLargest() {
    std::string text;
    for (std::size_t i = 0; i < kMaxScriptLines; ++i) text += "keydown 4\n";
    files_.Put("large.txt", text);
    view_.fileAnswers.push_back("large.txt");
    panel_->OpenFileClicked();
  }
  std::string Caption(std::size_t d) const {
    return "SIM-" + std::to_string(d + 1) + " (" + devices_[d]->Identity().serialNumber + ")";
  }
};

TEST_F(GroupBacklogScriptTest, AMemberWhoseQueueCannotTakeTheScriptIsReportedFailedAlone) {
  LoadLargest();
  // The stalled member's writer busy with one queue's worth for seconds, and a full
  // queue behind it.
  devices_[kMember]->SetFaults({.stallWrites = true});
  const std::vector<TFrame> settings(kWriterQueueLimit,
                                     BuildSetStepFrame(kDefaultStepMouse, kDefaultStepTouch));
  TDevPara* const member = EntryOf(*devices_[kMember]).get();
  ASSERT_TRUE(PostSequence(member, settings));
  ASSERT_TRUE(PumpUntil([&] { return PostSequence(member, settings).has_value(); }));
  panel_->DownloadClicked();
  const std::string lines = std::to_string(kMaxScriptLines);
  const std::string expected =
      "2/3台设备写入脚本完成 (" + lines + "行)\n发送失败：\n" + Caption(kMember);
  ASSERT_TRUE(PumpUntil([&] { return !view_.boxes.empty(); }));
  EXPECT_EQ(view_.boxes.front().text, expected);
  EXPECT_FALSE(devices_[0]->StoredScript().empty());
  EXPECT_EQ(devices_[2]->StoredScript(), devices_[0]->StoredScript());

  // The run switch: the member that cannot take the frame does not count as running.
  view_.Flip(*panel_, Switch::Script);
  EXPECT_TRUE(EntryOf(*devices_[0])->isRunScript);
  EXPECT_TRUE(EntryOf(*devices_[2])->isRunScript);
  EXPECT_FALSE(EntryOf(*devices_[kMember])->isRunScript);
}

}  // namespace
}  // namespace zek::uitest
