// The group across restarts and the group commands, through the controller with the
// real engine and simulated devices: what the tree shows, what is written, and a
// remembered device that is not attached joining when it is admitted.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "common/texts.h"
#include "ui/group_file.h"
#include "ui/group_store.h"
#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

// The kept file in memory, with its writes counted.
class MemoryGroupStore final : public GroupStore {
 public:
  GroupStoreContent Read() override { return content; }
  bool Replace(std::string_view text) override {
    ++replaces;
    if (!writable) return false;
    content = {GroupStoreContent::State::Read, std::string(text)};
    return true;
  }
  GroupStoreContent content;
  bool writable = true;
  int replaces = 0;
};

// The simulated device's serial: "ZEKSIM" and its number in four digits.
std::string Serial(int number) {
  std::string digits = std::to_string(number);
  digits.insert(0, 4 - digits.size(), '0');
  return "ZEKSIM" + digits;
}

class KeptGroupTest : public PanelSimTest {
 protected:
  void SetUp() override {
    PanelSimTest::SetUp();
    groupStore_ = &store_;
  }
  void Keep(const GroupSerials& serials) {
    store_.content = {GroupStoreContent::State::Read, FormatGroupFile(serials)};
  }
  GroupSerials Kept() const {
    return ParseGroupFile(store_.content.text).value_or(GroupSerials{"<damaged>"});
  }
  // The boxes the tree shows checked, by table position.
  std::set<std::size_t> Checked() const {
    std::set<std::size_t> checked;
    for (std::size_t d = 0; d < view_.Roots().size(); ++d) {
      const auto found = view_.treeChecks.find(DeviceNode(d));
      if (found != view_.treeChecks.end() && found->second) checked.insert(d);
    }
    return checked;
  }
  MemoryGroupStore store_;
};

struct CommandCase {
  const char* name;
  std::set<std::size_t> before;  // boxes checked by the operator, of three devices
  GroupCommand command;
  std::set<std::size_t> after;
};
void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.name;
}
class GroupCommandTest : public KeptGroupTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(GroupCommandTest, ChecksTheBoxesAndKeepsTheResult) {
  const CommandCase& c = GetParam();
  for (int number = 1; number <= 3; ++number) Plug(number);
  CreateServed();
  for (const std::size_t d : c.before) view_.CheckNode(*panel_, DeviceNode(d), true);

  panel_->GroupCommandChosen(c.command);
  EXPECT_EQ(Checked(), c.after);
  GroupSerials serials;
  for (const std::size_t d : c.after) serials.insert(Serial(static_cast<int>(d) + 1));
  EXPECT_EQ(Kept(), serials);
  EXPECT_EQ(panel_->Group().Members().size(), c.after.size());
  EXPECT_EQ(view_.groupCountText, GroupCountText(c.after.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, GroupCommandTest,
    ::testing::Values(CommandCase{"CheckAllFromOne", {1}, GroupCommand::CheckAll, {0, 1, 2}},
                      CommandCase{"CheckAllFromNone", {}, GroupCommand::CheckAll, {0, 1, 2}},
                      CommandCase{"UncheckAll", {0, 2}, GroupCommand::UncheckAll, {}},
                      CommandCase{"Invert", {0}, GroupCommand::Invert, {1, 2}},
                      CommandCase{"InvertAll", {0, 1, 2}, GroupCommand::Invert, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeptGroupTest, CheckAllLeavesARefusedDeviceOut) {
  Plug(1);
  Plug(2, {.auth = sim::AuthFault::Counterfeit});
  Create();
  ASSERT_TRUE(PumpUntil([this] { return Served(*devices_[0]) && view_.Roots().size() == 2; }));
  panel_->GroupCommandChosen(GroupCommand::CheckAll);
  EXPECT_EQ(Kept(), GroupSerials{Serial(1)});
  EXPECT_EQ(panel_->Group().Members().size(), 1u);
}

TEST_F(KeptGroupTest, TheKeptGroupIsRestoredAndAnAbsentMemberJoinsWhenAdmitted) {
  Keep({Serial(1), Serial(3)});
  Plug(1);
  Plug(2);
  CreateServed();
  EXPECT_EQ(Checked(), (std::set<std::size_t>{0}));
  EXPECT_EQ(view_.groupCountText, "群控：1台设备");
  EXPECT_EQ(store_.replaces, 0) << "restoring changes nothing";

  // A change while device 3 is away keeps it remembered.
  view_.CheckNode(*panel_, DeviceNode(1), true);
  EXPECT_EQ(Kept(), (GroupSerials{Serial(1), Serial(2), Serial(3)}));

  Plug(3);
  panel_->DeviceChange();
  ASSERT_TRUE(PumpUntilServed());
  EXPECT_EQ(Checked(), (std::set<std::size_t>{0, 1, 2}));
  EXPECT_EQ(view_.groupCountText, "群控：3台设备");
}

TEST_F(KeptGroupTest, InvertKeepsAnAbsentMemberAndUncheckAllForgetsIt) {
  Keep({Serial(1), Serial(9)});
  Plug(1);
  Plug(2);
  CreateServed();
  panel_->GroupCommandChosen(GroupCommand::Invert);
  EXPECT_EQ(Kept(), (GroupSerials{Serial(2), Serial(9)}));
  panel_->GroupCommandChosen(GroupCommand::UncheckAll);
  EXPECT_EQ(Kept(), GroupSerials{});
}

struct BadStoreCase {
  const char* name;
  GroupStoreContent content;
};
void PrintTo(const BadStoreCase& c, std::ostream* os) {
  *os << c.name;
}
class BadKeptFileTest : public KeptGroupTest, public ::testing::WithParamInterface<BadStoreCase> {};

TEST_P(BadKeptFileTest, IsIgnoredWithAHintAndReplacedOnTheNextChange) {
  store_.content = GetParam().content;
  Plug(1);
  Plug(2);
  CreateServed();
  EXPECT_EQ(view_.statusText, texts::kGroupFileIgnored);
  EXPECT_TRUE(Checked().empty());
  EXPECT_EQ(store_.replaces, 0) << "left as it is until the group changes";

  view_.CheckNode(*panel_, DeviceNode(1), true);
  EXPECT_EQ(store_.content.text, FormatGroupFile({Serial(2)}));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadKeptFileTest,
    ::testing::Values(
        BadStoreCase{"Unreadable", {GroupStoreContent::State::Unreadable, {}}},
        BadStoreCase{"Truncated",
                     {GroupStoreContent::State::Read, "zek-panel group 1\nserial ZEKSIM01\n"}},
        BadStoreCase{"Garbage", {GroupStoreContent::State::Read, std::string("\x00\xFF\x13", 3)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeptGroupTest, AFirstStartShowsNoHint) {
  Plug(1);
  CreateServed();
  EXPECT_NE(view_.statusText, texts::kGroupFileIgnored);
  EXPECT_TRUE(Checked().empty());
}

TEST_F(KeptGroupTest, AWriteThatFailsIsAHintAndIsTriedAgainAtTheNextChange) {
  store_.writable = false;
  Plug(1);
  Plug(2);
  CreateServed();
  view_.CheckNode(*panel_, DeviceNode(0), true);
  EXPECT_EQ(view_.statusText, texts::kGroupFileNotSaved);
  EXPECT_EQ(panel_->Group().Members().size(), 1u) << "the group works without its file";

  store_.writable = true;
  view_.CheckNode(*panel_, DeviceNode(1), true);
  EXPECT_EQ(Kept(), (GroupSerials{Serial(1), Serial(2)}));
}

}  // namespace
}  // namespace zek::uitest
