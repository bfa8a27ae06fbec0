// The foreground notice and the process query on the Wine desktop: the event hook
// is set and removed, a foreground event arrives through the message loop with
// its window's process, and our own process reads its integrity level.
#include "platform/windows/io/win_foreground_system.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace zek::win {
namespace {

// Rounds of the message loop a foreground change may take to arrive, and the
// rounds that let whatever is pending arrive.
constexpr int kPumpRounds = 500;
constexpr int kDrainRounds = 10;
constexpr DWORD kPumpRoundMs = 10;
// No process has this id (ids are multiples of four).
constexpr std::uint32_t kNoSuchProcess = 0xFFFFFFF1u;

bool PumpUntil(const std::function<bool()>& done, int rounds = kPumpRounds) {
  for (int round = 0; round < rounds; ++round) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kPumpRoundMs, QS_ALLINPUT);
  }
  return false;
}

void Drain() {
  PumpUntil([] { return false; }, kDrainRounds);
}

// A top-level window of this process that can be brought to the front.
class TopWindow {
 public:
  static constexpr const wchar_t* kClassName = L"ZekForegroundProbe";

  TopWindow() {
    static const ATOM kClass = [] {
      WNDCLASSW window_class{};
      window_class.lpfnWndProc = DefWindowProcW;
      window_class.hInstance = GetModuleHandleW(nullptr);
      window_class.lpszClassName = kClassName;
      return RegisterClassW(&window_class);
    }();
    EXPECT_NE(kClass, 0);
    hwnd_ = CreateWindowExW(0, kClassName, L"probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                            100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~TopWindow() { DestroyWindow(hwnd_); }
  TopWindow(const TopWindow&) = delete;
  TopWindow& operator=(const TopWindow&) = delete;

  // Wine 8 raises no EVENT_SYSTEM_FOREGROUND of its own on a foreground change, so
  // the event is raised here as Windows raises it.
  bool ToFront() const {
    SetForegroundWindow(hwnd_);
    NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, hwnd_, OBJID_WINDOW, CHILDID_SELF);
    return GetForegroundWindow() == hwnd_;
  }

 private:
  HWND hwnd_ = nullptr;
};

TEST(WinForegroundSystem, WatchSetsTheEventHookAndUnwatchRemovesIt) {
  WinForegroundSystem system;
  EXPECT_EQ(system.EventHook(), nullptr);
  ASSERT_TRUE(system.Watch([](std::uint32_t) {}));
  const HWINEVENTHOOK hook = system.EventHook();
  EXPECT_NE(hook, nullptr);

  WinForegroundSystem second;
  EXPECT_FALSE(second.Watch([](std::uint32_t) {})) << "one instance watches at a time";

  system.Unwatch();
  EXPECT_EQ(system.EventHook(), nullptr);
  EXPECT_FALSE(UnhookWinEvent(hook)) << "the event hook is already removed";
  ASSERT_TRUE(second.Watch([](std::uint32_t) {})) << "free again";
}

TEST(WinForegroundSystem, AForegroundEventArrivesWithItsWindowsProcess) {
  TopWindow first;
  TopWindow second;
  ASSERT_TRUE(first.ToFront()) << "the desktop gives the foreground to no window of ours";
  Drain();  // nothing left from before the watch

  WinForegroundSystem system;
  std::vector<std::uint32_t> changes;
  ASSERT_TRUE(system.Watch([&](std::uint32_t pid) { changes.push_back(pid); }));
  ASSERT_TRUE(second.ToFront());
  ASSERT_TRUE(PumpUntil([&] { return !changes.empty(); }));
  EXPECT_EQ(changes.back(), GetCurrentProcessId());
  EXPECT_EQ(system.ForegroundProcessId(), GetCurrentProcessId());

  system.Unwatch();
  changes.clear();
  ASSERT_TRUE(first.ToFront());
  Drain();
  EXPECT_TRUE(changes.empty()) << "no report after Unwatch";
}

TEST(WinForegroundSystem, OurOwnProcessReadsAnIntegrityLevel) {
  WinForegroundSystem system;
  const std::optional<std::uint32_t> level = system.IntegrityLevel(system.CurrentProcessId());
  ASSERT_TRUE(level.has_value());
  EXPECT_GE(*level, kIntegrityLow);
  EXPECT_LE(*level, kIntegritySystem);
  EXPECT_FALSE(system.IntegrityLevel(kNoSuchProcess).has_value());
}

}  // namespace
}  // namespace zek::win
