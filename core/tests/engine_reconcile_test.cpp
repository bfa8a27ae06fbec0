// Hot-plug reconciliation as before/after states of the table, the selection, the
// tree and the frames sent.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "core/tests/engine_fixture.h"
#include "core/tests/spin_until.h"
#include "protocol/frame.h"

namespace zek {
namespace {

using fakes::EngineTest;

using Labels = std::vector<std::string>;

struct ReconcileCase {
  const char* name;
  Labels before;                              // attached at start-up, in order
  std::optional<std::string> selectedBefore;  // label; nullopt: the first (start-up default)
  Labels after;                               // attached when the notification comes
  Labels table;                               // labels of the table afterwards, in order
  std::optional<std::string> selected;        // nullopt: none selected
  Labels askedToAuthenticate;                 // devices that receive a frame (CmdQueryAuth) now
  std::vector<std::string> treeCalls;         // what the tree is told, in order
  bool timerSwitchedOn;
};

const ReconcileCase kCases[] = {
    {"FirstOfThreePulledWhileThirdSelected",
     {"A", "B", "C"},
     "C",
     {"B", "C"},
     {"B", "C"},
     "C",
     {},
     {"delete", "repaint"},
     false},
    {"SelectedDevicePulled",
     {"A", "B", "C"},
     "A",
     {"B", "C"},
     {"B", "C"},
     std::nullopt,
     {},
     {"delete", "repaint"},
     false},
    {"ThirdPluggedIn",
     {"A", "B"},
     std::nullopt,
     {"A", "B", "C"},
     {"A", "B", "C"},
     "A",
     {"C"},
     {"images", "add 2", "repaint"},
     true},
    {"OnlyDevicePulled",
     {"A"},
     std::nullopt,
     {},
     {},
     std::nullopt,
     {},
     {"clear", "repaint"},
     false},
    {"PluggedInWhileNoneAttached",
     {},
     std::nullopt,
     {"A"},
     {"A"},
     "A",
     {"A"},
     {"images", "add 0", "select 0", "repaint"},
     true},
    {"PulledAndAnotherPluggedAtOnce",
     {"A", "B"},
     "A",
     {"B", "C"},
     {"B", "C"},
     "C",
     {"C"},
     {"images", "delete", "add 1", "select 1", "repaint"},
     true},
    // "A#2" shares A's serial number: the two count as one device.
    {"OneOfTwoSharingASerialPulled",
     {"A", "A#2", "B"},
     std::nullopt,
     {"A#2", "B"},
     {"A", "A#2", "B"},
     "A",
     {},
     {"repaint"},
     false},
    {"SecondWithAKnownSerialPlugged",
     {"A", "B"},
     std::nullopt,
     {"A", "B", "A#2"},
     {"A", "B"},
     "A",
     {},
     {"repaint"},
     false},
    {"SerialSharedWithinOneEnumeration",
     {"B"},
     std::nullopt,
     {"B", "A", "A#2"},
     {"B", "A"},
     "B",
     {"A"},
     {"images", "add 1", "repaint"},
     true},
    // "#1", "#2": no readable serial number, so both are the device "".
    {"EmptySerialsCountAsOne",
     {"#1"},
     std::nullopt,
     {"#1", "#2"},
     {"#1"},
     "#1",
     {},
     {"repaint"},
     false},
    {"EmptySerialPulled",
     {"#1", "B"},
     std::nullopt,
     {"B"},
     {"B"},
     std::nullopt,
     {},
     {"delete", "repaint"},
     false},
    // Pulled and pushed back in under another path before the notification: the
    // entry with the dead handle leaves and the device is asked again.
    {"BackUnderAnotherPath",
     {"A", "B"},
     "A",
     {"B", "A#2"},
     {"B", "A#2"},
     "A#2",
     {"A#2"},
     {"images", "delete", "add 1", "select 1", "repaint"},
     true},
    {"BackUnderAnotherPathBesideASharedSerial",
     {"A", "A#2"},
     std::nullopt,
     {"A#2", "A#3"},
     {"A#2", "A#3"},
     "A#3",
     {"A#3"},
     {"images", "delete", "add 1", "select 1", "repaint"},
     true},
    {"NothingChanged", {"A", "B"}, "B", {"A", "B"}, {"A", "B"}, "B", {}, {"repaint"}, false},
    {"NothingAttachedBeforeOrAfter",
     {},
     std::nullopt,
     {},
     {},
     std::nullopt,
     {},
     {"clear", "repaint"},
     false},
};

class ReconcileTest : public EngineTest, public ::testing::WithParamInterface<ReconcileCase> {};

TEST_P(ReconcileTest, TableSelectionTreeAndFramesFollowTheSystemsList) {
  const ReconcileCase& c = GetParam();
  for (const std::string& label : c.before) Plug(label);
  DeviceEngine& engine = Start();
  if (c.selectedBefore) {
    const int index = static_cast<int>(
        std::find(c.before.begin(), c.before.end(), *c.selectedBefore) - c.before.begin());
    engine.SetCurDevPara(engine.EntryAt(index));
  }
  engine.SetCurSub(2);
  // What each device that stays has now: its entry and its reader.
  std::map<std::string, std::pair<TDevPara*, THIDthread*>> kept;
  for (std::size_t i = 0; i < c.before.size(); ++i) {
    kept[c.before[i]] = {engine.DevParaList()[i].get(), engine.DevParaList()[i]->thread.get()};
  }
  for (const std::string& label : c.before) Device(label)->ClearWrites();
  for (const std::string& label : c.before) {
    if (std::find(c.after.begin(), c.after.end(), label) == c.after.end()) Unplug(label);
  }
  for (const std::string& label : c.after) {
    if (std::find(c.before.begin(), c.before.end(), label) == c.before.end()) Plug(label);
  }
  sink_.calls.clear();
  const int switches = timer_.Switches();

  engine.ReconcileDevices();

  // The table, by the device each entry's reader was opened for.
  Labels table;
  for (std::size_t i = 0; i < engine.DevParaList().size(); ++i) {
    const std::string path = engine.DevParaList()[i]->thread->ActiveDevice().SymLink;
    EXPECT_EQ(engine.HIDDeviceList()[i].SymLink, path) << "index " << i << " is not one device";
    for (const std::string& label : c.before) {
      if (PathOf(label) == path) table.push_back(label);
    }
    for (const std::string& label : c.after) {
      if (PathOf(label) == path && table.size() == i) table.push_back(label);
    }
  }
  EXPECT_EQ(table, c.table);
  for (std::size_t i = 0; i < c.table.size(); ++i) {
    const auto k = kept.find(c.table[i]);
    if (k == kept.end()) continue;
    EXPECT_EQ(engine.DevParaList()[i].get(), k->second.first) << c.table[i] << " has a new entry";
    EXPECT_EQ(engine.DevParaList()[i]->thread.get(), k->second.second) << c.table[i];
  }

  if (c.selected) {
    const auto at = std::find(c.table.begin(), c.table.end(), *c.selected);
    ASSERT_NE(at, c.table.end());
    EXPECT_EQ(engine.CurDevPara(), engine.EntryAt(static_cast<int>(at - c.table.begin())));
  } else {
    EXPECT_EQ(engine.CurDevPara(), nullptr);
  }
  EXPECT_EQ(engine.CurSub(), 2);  // never touched by hot-plug

  Labels asked;
  for (const std::string& label : c.after) {
    const std::vector<std::uint8_t> codes = Device(label)->WrittenCodes();
    if (!codes.empty()) {
      asked.push_back(label);
      EXPECT_EQ(codes, std::vector<std::uint8_t>{kCmdQueryAuth}) << label;
    }
  }
  EXPECT_EQ(asked, c.askedToAuthenticate);

  EXPECT_EQ(sink_.calls, c.treeCalls);
  ASSERT_EQ(sink_.nodes.size(), c.table.size());
  for (std::size_t i = 0; i < sink_.nodes.size(); ++i) {
    EXPECT_EQ(sink_.nodes[i].entry.lock(), engine.EntryAt(static_cast<int>(i)));
  }
  EXPECT_EQ(timer_.Switches() - switches, c.timerSwitchedOn ? 1 : 0);
  if (c.timerSwitchedOn) {
    EXPECT_TRUE(timer_.Enabled());
  }
}

INSTANTIATE_TEST_SUITE_P(HotPlug, ReconcileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ReconcileFollowUpTest = EngineTest;

TEST_F(ReconcileFollowUpTest, TheTickAfterTheLastDeviceLeftSwitchesThePollOff) {
  Plug("A");
  DeviceEngine& engine = Start();
  Unplug("A");
  engine.ReconcileDevices();
  EXPECT_TRUE(timer_.Enabled());
  engine.Timer1Timer();
  EXPECT_FALSE(timer_.Enabled());
}

TEST_F(ReconcileFollowUpTest, RepeatedNotificationsForOneEventChangeNothingMore) {
  Plug("A");
  DeviceEngine& engine = Start();
  Plug("B");
  engine.ReconcileDevices();
  const auto b = EntryOf("B");
  sink_.calls.clear();
  engine.ReconcileDevices();
  engine.ReconcileDevices();
  EXPECT_EQ(EntryOf("B"), b);
  EXPECT_EQ(Device("B")->WrittenCodes(), std::vector<std::uint8_t>{kCmdQueryAuth});
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{"repaint", "repaint"}));
}

// Pulled out and plugged in again: a new entry with a new reader, asked again.
TEST_F(ReconcileFollowUpTest, ADeviceBackAgainIsANewDevice) {
  Plug("A");
  Plug("B");
  DeviceEngine& engine = Start();
  const auto old_a = EntryOf("A");
  Unplug("A");
  engine.ReconcileDevices();
  EXPECT_EQ(old_a->thread, nullptr);
  Plug("A");
  engine.ReconcileDevices();
  EXPECT_EQ(TableSerials(), (std::vector<std::string>{"B", "A"}));
  EXPECT_NE(EntryOf("A"), old_a);
  EXPECT_NE(EntryOf("A")->thread, nullptr);
  EXPECT_EQ(Device("A")->WrittenCodes(), std::vector<std::uint8_t>{kCmdQueryAuth});
}

// Pulled and pushed back in under the same path before the notification: only the
// old reader knows, from its reads failing with the device gone.
class ReseatTest : public EngineTest {
 protected:
  // The labels' devices are plugged and the engine started; `reseated` is pulled
  // and pushed back in once its reader has found it gone.
  std::shared_ptr<TDevPara> Reseat(const std::string& reseated) {
    const std::shared_ptr<TDevPara> old = EntryOf(SerialOf(reseated));
    Device(reseated)->SetReadFailure(fakes::FakeReadFailure::kDeviceGone);
    EXPECT_TRUE(fakes::SpinUntil([&] { return old->thread->DeviceGone(); }));
    Unplug(reseated);
    Plug(reseated);
    sink_.calls.clear();
    Engine().ReconcileDevices();
    return old;
  }
};

TEST_F(ReseatTest, TheDeviceIsAskedAgainAuthenticatesAndAnswersThePoll) {
  Plug("A");
  Plug("B");
  DeviceEngine& engine = Start();
  const auto b = EntryOf("B");
  const auto old_a = Reseat("A");

  EXPECT_EQ(old_a->thread, nullptr) << "the reader on the dead handle is stopped";
  EXPECT_EQ(engine.IndexOf(old_a.get()), -1);
  EXPECT_EQ(TableSerials(), (std::vector<std::string>{"B", "A"}));
  const auto a = EntryOf("A");
  ASSERT_NE(a->thread, nullptr);
  EXPECT_EQ(EntryOf("B"), b);
  EXPECT_EQ(engine.CurDevPara(), a) << "the selection follows the device";
  EXPECT_EQ(sink_.calls,
            (std::vector<std::string>{"images", "delete", "add 1", "select 1", "repaint"}));
  EXPECT_EQ(Device("A")->Opens(), 1) << "the new reader opens the device plugged in now";
  EXPECT_EQ(Device("A")->WrittenCodes(), std::vector<std::uint8_t>{kCmdQueryAuth});

  Device("A")->PushReport(auth_.Answer());
  ASSERT_TRUE(PumpUntil([&] { return a->admitted; }));
  Device("A")->ClearWrites();
  engine.Timer1Timer();
  EXPECT_EQ(Device("A")->WrittenCodes(), std::vector<std::uint8_t>{kCmdQueryStatus});
  Device("A")->PushReport(fakes::StatusWithLoopCount(7));
  EXPECT_TRUE(PumpUntil([&] { return a->repeatCount == 7; }));
}

// Another interface sharing the serial keeps its entry; the one back in still
// comes back, though its serial number is in the table.
TEST_F(ReseatTest, BesideAnotherInterfaceOfItsSerialTheDeviceStillComesBack) {
  Plug("A");
  Plug("A#2");
  DeviceEngine& engine = Start();
  const auto second = engine.EntryAt(1);
  const auto old_a = Reseat("A");

  EXPECT_EQ(engine.IndexOf(old_a.get()), -1);
  ASSERT_EQ(engine.Count(), 2);
  EXPECT_EQ(engine.EntryAt(0), second);
  EXPECT_EQ(engine.HIDDeviceList()[1].SymLink, PathOf("A"));
  EXPECT_EQ(Device("A")->WrittenCodes(), std::vector<std::uint8_t>{kCmdQueryAuth});
}

// A reader that found its device gone while the device stays listed, and nothing
// stands in for it, changes nothing: a serial's other interface is not taken.
TEST_F(ReseatTest, AGoneReaderWithoutItsDeviceBackKeepsItsEntry) {
  Plug("A");
  Plug("A#2");
  DeviceEngine& engine = Start();
  const auto first = engine.EntryAt(0);
  Device("A")->SetReadFailure(fakes::FakeReadFailure::kDeviceGone);
  ASSERT_TRUE(fakes::SpinUntil([&] { return first->thread->DeviceGone(); }));
  Unplug("A");
  sink_.calls.clear();
  engine.ReconcileDevices();
  EXPECT_EQ(engine.EntryAt(0), first);
  EXPECT_EQ(engine.Count(), 2);
  EXPECT_EQ(sink_.calls, std::vector<std::string>{"repaint"});
}

}  // namespace
}  // namespace zek
