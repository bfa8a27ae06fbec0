// Readers coming and going under load: held references, start/stop cycles with
// reports in flight, floods, reports that outlive their device or their engine.
// Run under ASan and TSan as well.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include "core/tests/engine_fixture.h"
#include "core/tests/spin_until.h"
#include "protocol/frame.h"

namespace zek {
namespace {

using fakes::EngineTest;
using fakes::StatusWithLoopCount;

class StressTest : public EngineTest {
 protected:
  // Delivers each device's authentication answer and waits until all are admitted.
  void AdmitAll(const std::vector<std::string>& labels) {
    for (const std::string& label : labels) Device(label)->PushReport(auth_.Answer());
    ASSERT_TRUE(PumpUntil([&] {
      return std::all_of(labels.begin(), labels.end(),
                         [&](const std::string& l) { return EntryOf(SerialOf(l))->admitted; });
    }));
  }
  void WaitUntilPosted() {
    ASSERT_TRUE(fakes::SpinUntil([&] { return ui_.Dispatcher()->PendingCount() > 0; }));
  }
};

// A small deterministic generator, so a failure can be replayed.
class Steps {
 public:
  unsigned Next(unsigned bound) {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) % bound;
  }

 private:
  unsigned state_ = 7;
};

TEST_F(StressTest, ReferencesStayBoundToTheirDeviceWhileOthersComeAndGo) {
  const std::vector<std::string> pool = {"A", "B", "C", "D", "E", "F", "G", "H"};
  std::set<std::string> attached = {"A", "B", "C", "D"};
  for (const std::string& label : attached) Plug(label);
  DeviceEngine& engine = Start();

  std::map<std::string, std::shared_ptr<TDevPara>> held;   // as a dialog would hold one
  std::map<std::string, std::weak_ptr<TDevPara>> watched;  // as a tree node does
  const auto remember = [&] {
    for (int i = 0; i < engine.Count(); ++i) {
      const std::string serial =
          engine.HIDDeviceList()[static_cast<std::size_t>(i)].SerialNumberString;
      if (!held.contains(serial)) held[serial] = engine.EntryAt(i);
      if (watched[serial].expired()) watched[serial] = engine.EntryAt(i);
    }
  };
  remember();

  Steps steps;
  for (int round = 0; round < 150; ++round) {
    const std::string& label = pool[steps.Next(static_cast<unsigned>(pool.size()))];
    if (attached.erase(label) > 0) {
      Unplug(label);
    } else {
      Plug(label);
      attached.insert(label);
    }
    if (steps.Next(4) == 0 && engine.Count() > 0) {
      engine.SetCurDevPara(engine.EntryAt(static_cast<int>(steps.Next(engine.Count()))));
    }
    engine.ReconcileDevices();
    SCOPED_TRACE("round " + std::to_string(round));

    // Index i of both lists is one device: the one its reader was opened for.
    for (int i = 0; i < engine.Count(); ++i) {
      const auto& entry = engine.DevParaList()[static_cast<std::size_t>(i)];
      ASSERT_NE(entry->thread, nullptr);
      EXPECT_EQ(entry->thread->ActiveDevice().SymLink,
                engine.HIDDeviceList()[static_cast<std::size_t>(i)].SymLink);
    }
    // Held references follow their device or are out of the table, never another device.
    for (auto& [serial, entry] : held) {
      const int index = engine.IndexOf(entry.get());
      if (attached.contains(serial) && index >= 0) {
        EXPECT_EQ(engine.HIDDeviceList()[static_cast<std::size_t>(index)].SerialNumberString,
                  serial);
      } else {
        EXPECT_EQ(index, -1) << serial;
        EXPECT_EQ(entry->thread, nullptr) << serial;
      }
    }
    // An entry nobody holds is freed with its device, and its weak references know it.
    for (auto& [serial, weak] : watched) {
      if (!attached.contains(serial) && !held.contains(serial)) {
        EXPECT_TRUE(weak.expired()) << serial;
      }
    }
    // Every node is bound to the entry at its position, and to its own device.
    ASSERT_EQ(sink_.nodes.size(), static_cast<std::size_t>(engine.Count()));
    for (std::size_t n = 0; n < sink_.nodes.size(); ++n) {
      EXPECT_EQ(sink_.nodes[n].entry.lock(), engine.DevParaList()[n]);
      EXPECT_EQ(sink_.nodes[n].serial, engine.HIDDeviceList()[n].SerialNumberString);
    }
    if (engine.CurDevPara()) {
      EXPECT_GE(engine.IndexOf(engine.CurDevPara().get()), 0);
    }
    // Release references to devices that left, so later rounds watch fresh entries.
    if (round % 10 == 9) {
      std::erase_if(held, [&](const auto& h) { return engine.IndexOf(h.second.get()) < 0; });
      remember();
    }
  }
}

TEST_F(StressTest, HundredsOfStartStopCyclesWithReportsInFlight) {
  clock_ = std::make_shared<fakes::YieldingClock>();
  Plug("A");
  DeviceEngine& engine = Start();
  AdmitAll({"A"});
  std::vector<std::weak_ptr<THIDthread>> stopped;

  for (int cycle = 0; cycle < 300; ++cycle) {
    // Serials repeat, paths do not: "C3#10" is the eleventh device, with serial "C3".
    std::string label = "C";
    label.append(std::to_string(cycle % 7)).append("#").append(std::to_string(cycle));
    auto device = Plug(label);
    for (int i = 0; i < 10; ++i) device->PushReport(auth_.Answer());
    for (std::uint16_t i = 0; i < 20; ++i) device->PushReport(StatusWithLoopCount(i));
    Device("A")->PushReport(StatusWithLoopCount(static_cast<std::uint16_t>(cycle)));
    engine.ReconcileDevices();
    ui_.RunPending();
    stopped.push_back(EntryOf(SerialOf(label))->thread);
    if (cycle % 2 == 0) {  // stopped in the middle of its reports, not before the first
      ASSERT_TRUE(fakes::SpinUntil([&] { return device->UnreadCount() <= 20; }));
    }
    Unplug(label);
    engine.ReconcileDevices();
    ui_.RunPending();
    if (cycle % 50 == 49) {  // the whole window closed and opened again
      engine.FormCloseDeviceStep();
      ui_.RunPending();
      engine.FormCreateDeviceStep();
      sink_.ClearTree();
      engine.CompleteStartup();
      AdmitAll({"A"});
    }
  }
  engine.FormCloseDeviceStep();
  EXPECT_TRUE(THIDthread::WaitUntilNoneLive()) << "a stopped reader never ended";
  EXPECT_EQ(THIDthread::LiveCount(), 0);
  for (const auto& thread : stopped) EXPECT_TRUE(thread.expired());
  ui_.RunPending();
}

TEST_F(StressTest, TenThousandReportsFromEachOfThreeDevicesArriveCompleteAndInOrder) {
  constexpr std::uint16_t kReports = 10000;
  const std::vector<std::string> labels = {"A", "B", "C"};
  for (const std::string& label : labels) Plug(label);
  DeviceEngine& engine = Start();
  AdmitAll(labels);

  std::map<std::string, std::vector<std::int32_t>> seen;
  sink_.onRefresh = [&](int index) {
    seen[engine.HIDDeviceList()[static_cast<std::size_t>(index)].SerialNumberString].push_back(
        engine.EntryAt(index)->repeatCount);
  };
  std::vector<THIDbuffer> flood;
  for (std::uint16_t i = 0; i < kReports; ++i) flood.push_back(StatusWithLoopCount(i));
  for (const std::string& label : labels) Device(label)->PushReports(flood);

  ASSERT_TRUE(PumpUntil([&] {
    return std::all_of(labels.begin(), labels.end(),
                       [&](const std::string& l) { return seen[l].size() >= kReports; });
  }));
  std::vector<std::int32_t> expected(kReports);
  for (std::int32_t i = 0; i < kReports; ++i) expected[static_cast<std::size_t>(i)] = i;
  for (const std::string& label : labels) EXPECT_EQ(seen[label], expected) << label;
}

TEST_F(StressTest, AReportFromADeviceThatLeftIsDropped) {
  Plug("A");
  Plug("B");
  DeviceEngine& engine = Start();
  AdmitAll({"A", "B"});
  sink_.calls.clear();

  Device("A")->PushReport(StatusWithLoopCount(42));
  WaitUntilPosted();
  Unplug("A");
  engine.ReconcileDevices();
  ui_.RunPending();

  EXPECT_EQ(sink_.calls, (std::vector<std::string>{"delete", "repaint"}));
  EXPECT_EQ(EntryOf("B")->repeatCount, 0);
}

// Serial numbers are taken as unique: a report is credited to the first entry with
// its serial number, whichever interface sent it.
TEST_F(StressTest, AReportIsCreditedToTheFirstEntryWithItsSerial) {
  Plug("A");
  Plug("A#2");
  DeviceEngine& engine = Start();
  Device("A#2")->PushReport(auth_.Answer());
  ASSERT_TRUE(PumpUntil([&] { return engine.EntryAt(0)->admitted; }));
  EXPECT_FALSE(engine.EntryAt(1)->admitted);
  EXPECT_EQ(Device("A")->WrittenCodes(),
            (std::vector<std::uint8_t>{kCmdQueryAuth, kCmdQueryStatus, kCmdQueryConfig}));
  EXPECT_EQ(Device("A#2")->WrittenCodes(), std::vector<std::uint8_t>{kCmdQueryAuth});
}

// Readers hold the dispatcher, not the engine: reports still queued when the engine
// goes, or posted by readers that have not yet ended, do nothing.
TEST_F(StressTest, ReportsOutlivingTheirEngineAreHarmless) {
  Plug("A");
  Start();
  AdmitAll({"A"});
  std::vector<THIDbuffer> flood;
  for (std::uint16_t i = 0; i < 2000; ++i) flood.push_back(StatusWithLoopCount(i));
  Device("A")->PushReports(flood);
  WaitUntilPosted();
  sink_.calls.clear();

  engine_.reset();
  EXPECT_TRUE(THIDthread::WaitUntilNoneLive()) << "a stopped reader never ended";
  ui_.RunPending();
  EXPECT_TRUE(sink_.calls.empty());
}

}  // namespace
}  // namespace zek
