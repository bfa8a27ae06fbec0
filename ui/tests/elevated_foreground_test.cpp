// Direct control in front of a program running as administrator: the decision
// from the foreground process's integrity, and the hint through the controller
// while direct control is on.
#include "ui/elevated_foreground.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "common/texts.h"
#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

constexpr std::uint32_t kOwnPid = 100;
constexpr std::uint32_t kNormalPid = 200;
constexpr std::uint32_t kElevatedPid = 300;
constexpr std::uint32_t kNoWindow = 0;

// Processes by id with their integrity level; nullopt: the query is refused.
class FakeForeground final : public ForegroundSystem {
 public:
  FakeForeground() {
    levels[kOwnPid] = kIntegrityMedium;
    levels[kNormalPid] = kIntegrityMedium;
    levels[kElevatedPid] = kIntegrityHigh;
  }

  std::uint32_t CurrentProcessId() override { return kOwnPid; }
  std::optional<std::uint32_t> IntegrityLevel(std::uint32_t pid) override {
    ++queries;
    const auto found = levels.find(pid);
    return found == levels.end() ? std::nullopt : found->second;
  }
  bool Watch(std::function<void(std::uint32_t)> changed) override {
    EXPECT_FALSE(changed_) << "watched twice";
    if (refuseWatch) return false;
    changed_ = std::move(changed);
    ++watches;
    return true;
  }
  void Unwatch() override {
    EXPECT_TRUE(changed_) << "unwatched while not watching";
    changed_ = nullptr;
  }
  std::uint32_t ForegroundProcessId() override { return foreground; }

  bool Watching() const { return static_cast<bool>(changed_); }
  // The system reports a new foreground window.
  void Change(std::uint32_t pid) {
    foreground = pid;
    if (changed_) changed_(pid);
  }

  std::map<std::uint32_t, std::optional<std::uint32_t>> levels;
  std::uint32_t foreground = kOwnPid;
  bool refuseWatch = false;
  int watches = 0;
  int queries = 0;

 private:
  std::function<void(std::uint32_t)> changed_;
};

struct DecisionCase {
  const char* name;
  std::uint32_t pid;
  std::optional<std::uint32_t> theirs;  // the foreground's level; nullopt: refused
  std::optional<std::uint32_t> ours;    // our own level; nullopt: refused
  bool blinds;
};

std::ostream& operator<<(std::ostream& out, const DecisionCase& c) {
  return out << c.name;
}

class ForegroundDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(ForegroundDecisionTest, BlindsTheHooksOnlyAboveOurIntegrity) {
  const DecisionCase& c = GetParam();
  FakeForeground query;
  query.levels[kOwnPid] = c.ours;
  if (c.pid != kOwnPid) query.levels[c.pid] = c.theirs;
  EXPECT_EQ(ForegroundBlindsHooks(query, c.pid), c.blinds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForegroundDecisionTest,
    ::testing::Values(
        // name, foreground pid, its level, ours, blinds
        DecisionCase{"Lower", kNormalPid, kIntegrityLow, kIntegrityMedium, false},
        DecisionCase{"Equal", kNormalPid, kIntegrityMedium, kIntegrityMedium, false},
        DecisionCase{"Higher", kElevatedPid, kIntegrityHigh, kIntegrityMedium, true},
        DecisionCase{"System", kElevatedPid, kIntegritySystem, kIntegrityMedium, true},
        DecisionCase{"BothElevated", kElevatedPid, kIntegrityHigh, kIntegrityHigh, false},
        DecisionCase{"QueryRefused", kElevatedPid, std::nullopt, kIntegrityMedium, true},
        DecisionCase{"OwnProcess", kOwnPid, kIntegrityMedium, kIntegrityMedium, false},
        DecisionCase{"OwnProcessUnknown", kOwnPid, std::nullopt, std::nullopt, false},
        DecisionCase{"OurLevelUnknown", kNormalPid, kIntegrityHigh, std::nullopt, false},
        DecisionCase{"NoWindow", kNoWindow, std::nullopt, kIntegrityMedium, false}),
    [](const auto& info) { return std::string(info.param.name); });

class ElevatedForegroundTest : public PanelSimTest {
 protected:
  void SetUp() override {
    PanelSimTest::SetUp();
    foreground_ = &fake_;
    Plug(1);
    CreateServed();
    Click(SlotNode(0, 0));
  }
  void Flip() { view_.Flip(*panel_, Switch::Direct); }
  bool Warned() const { return view_.hintText == texts::kElevatedForeground; }

  FakeForeground fake_;
};

TEST_F(ElevatedForegroundTest, TheForegroundIsWatchedOnlyWhileDirectControlIsOn) {
  EXPECT_FALSE(fake_.Watching());
  Flip();
  ASSERT_TRUE(view_.SwitchOn(Switch::Direct));
  EXPECT_TRUE(fake_.Watching());
  Flip();
  EXPECT_FALSE(fake_.Watching());
  EXPECT_EQ(fake_.watches, 1);
}

TEST_F(ElevatedForegroundTest, TheHintSaysSoWhileAnElevatedWindowHasTheFocus) {
  Flip();
  ASSERT_FALSE(Warned()) << "the panel itself is in front";
  fake_.Change(kElevatedPid);
  EXPECT_TRUE(Warned());
  EXPECT_TRUE(view_.hintVisible);
  fake_.Change(kNormalPid);
  EXPECT_EQ(view_.hintText, texts::kPanelHint) << "the focus is back on a normal window";
  fake_.Change(kElevatedPid);
  fake_.Change(kNoWindow);
  EXPECT_EQ(view_.hintText, texts::kPanelHint);
}

TEST_F(ElevatedForegroundTest, AnElevatedWindowInFrontAtTheStartIsShownAtOnce) {
  fake_.foreground = kElevatedPid;
  Flip();
  EXPECT_TRUE(Warned());
}

// However direct control ends, the normal hint is back for the next time.
struct Ending {
  const char* name;
  std::function<void(PanelController&, RecordingPanelView&, FakeHookSystem&)> end;
};

std::ostream& operator<<(std::ostream& out, const Ending& e) {
  return out << e.name;
}

class ElevatedForegroundEndingTest : public ElevatedForegroundTest,
                                     public ::testing::WithParamInterface<Ending> {};

TEST_P(ElevatedForegroundEndingTest, EndingDirectControlRestoresTheHintAndStopsWatching) {
  Flip();
  fake_.Change(kElevatedPid);
  ASSERT_TRUE(Warned());
  GetParam().end(*panel_, view_, hooks_);
  if (!panel_->Closed()) {
    EXPECT_FALSE(view_.SwitchOn(Switch::Direct));
  }
  EXPECT_EQ(view_.hintText, texts::kPanelHint);
  EXPECT_FALSE(fake_.Watching());
  fake_.Change(kElevatedPid);
  EXPECT_EQ(view_.hintText, texts::kPanelHint);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ElevatedForegroundEndingTest,
    ::testing::Values(Ending{"SwitchedOff",
                             [](PanelController& panel, RecordingPanelView& view, FakeHookSystem&) {
                               view.Flip(panel, Switch::Direct);
                             }},
                      Ending{"StopChord",
                             [](PanelController&, RecordingPanelView&, FakeHookSystem& hooks) {
                               constexpr std::uint32_t kScanCtrl = 0x1D;
                               constexpr std::uint32_t kScanShift = 0x2A;
                               constexpr std::uint32_t kScanF12 = 0x58;
                               for (std::uint32_t scan : {kScanCtrl, kScanShift, kScanF12}) {
                                 hooks.Key(scan, false, false);
                               }
                             }},
                      Ending{"WindowClosed", [](PanelController& panel, RecordingPanelView&,
                                                FakeHookSystem&) { panel.FormClose(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElevatedForegroundTest, ARefusedNoticeLeavesDirectControlAndTheHintAsTheyAre) {
  fake_.refuseWatch = true;
  fake_.foreground = kElevatedPid;
  Flip();
  EXPECT_TRUE(view_.SwitchOn(Switch::Direct));
  EXPECT_EQ(view_.hintText, texts::kPanelHint);
  EXPECT_EQ(fake_.queries, 0);
}

}  // namespace
}  // namespace zek::uitest
