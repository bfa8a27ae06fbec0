// Direct control through the desktop's real low-level keyboard hook on a busy PC:
// threads spin beside the panel and UI-thread steps run slow, as hot-plug
// enumeration and blocking writes make them on a loaded machine. Shift+h, the stop
// chord and the release at the end of control reach the lead's and the member's
// hosts as on an idle machine: a slow step alone lets go of nothing held.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/windows/app/tests/program_fixture.h"
#include "ui/hook_watchdog.h"

namespace zek::win::apptest {
namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kUsageH = 11;
constexpr std::uint8_t kUsageF12 = 69;
constexpr std::uint8_t kModLeftShift = 0x02;
// Beside the panel's UI thread and the writers: more spinning threads than cores.
constexpr unsigned kBusyThreadsPerCore = 2;
// A UI-thread step this long is what the busy machine showed (a step of at least
// kSlowUiStep made the old watchdog let go of everything).
constexpr auto kBusyStep = kSlowUiStep + 100ms;
constexpr Key kKeyH = {'H', 0x23};

// Threads that keep every core busy until destroyed.
class BusyThreads {
 public:
  BusyThreads() {
    const unsigned count = std::max(1u, std::thread::hardware_concurrency()) * kBusyThreadsPerCore;
    for (unsigned i = 0; i < count; ++i) {
      threads_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
    }
  }
  ~BusyThreads() {
    stop_.store(true);
    for (std::thread& thread : threads_) thread.join();
  }
  BusyThreads(const BusyThreads&) = delete;
  BusyThreads& operator=(const BusyThreads&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

class BusyPcHookTest : public ProgramTest {
 protected:
  void SlowStep() {
    controller_->RunTimed([] { std::this_thread::sleep_for(kBusyStep); });
    controller_->HookWatchdogTick();
    Pump();
  }
  bool AllHosts(bool (*holds)(const sim::VirtualHostState&)) const {
    return std::all_of(devices_.begin(), devices_.end(),
                       [&](const auto& d) { return holds(d->Host(0)); });
  }
  static bool HoldsShiftH(const sim::VirtualHostState& host) {
    return host.keys == std::set<std::uint8_t>{kUsageH} && host.modifiers == kModLeftShift;
  }
  static bool HoldsNothing(const sim::VirtualHostState& host) {
    return host.keys.empty() && host.modifiers == 0;
  }
  static bool NeverGotF12(const sim::VirtualHostState& host) {
    return std::find(host.pressed.begin(), host.pressed.end(), kUsageF12) == host.pressed.end();
  }
};

TEST_F(BusyPcHookTest, ShiftHTheChordAndTheReleaseArriveAsOnAnIdleMachine) {
  OpenGroupWithDirectControl(2);
  const BusyThreads busy;

  SendKey(kLeftShift, false);
  SlowStep();
  SendKey(kKeyH, false);
  EXPECT_TRUE(PumpUntil([&] { return AllHosts(HoldsShiftH); })) << "h arrived without Shift";
  SendKey(kKeyH, true);
  SendKey(kLeftShift, true);
  ASSERT_TRUE(PumpUntil([&] { return AllHosts(HoldsNothing); }));

  SendKey(kLeftCtrl, false);
  SlowStep();
  SendKey(kLeftShift, false);
  SlowStep();
  SendKey(kF12, false);
  EXPECT_FALSE(window_->SwitchOn(Switch::Direct)) << "the chord ends direct control";
  EXPECT_TRUE(PumpUntil([&] { return AllHosts(HoldsNothing); }));
  EXPECT_TRUE(AllHosts(NeverGotF12));
  for (Key key : {kF12, kLeftShift, kLeftCtrl}) SendKey(key, true);
}

}  // namespace
}  // namespace zek::win::apptest
