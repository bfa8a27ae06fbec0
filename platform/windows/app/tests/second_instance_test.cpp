// The built demo started twice as processes, as the operator would start the
// panel twice: the second start ends at once and brings the first window up.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/windows/testing/program_process.h"

namespace {

using zek::win::testing::BesideThisTest;
using zek::win::testing::MainWindowOf;
using zek::win::testing::Process;

constexpr auto kPatience = std::chrono::seconds(30);
constexpr DWORD kPollMs = 20;
const wchar_t kMainWindowClass[] = L"TFormMain";

// The test thread has a window: activation changes made by the panels are sent
// to it, so it answers them while it waits.
void PumpMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Polls until done() holds; false if it still does not after a generous limit.
bool WaitUntil(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (true) {
    PumpMessages();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > give_up) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMs, QS_ALLINPUT);
  }
}

// Waits, answering messages, until the process ends; its exit code in `code`.
bool Ended(Process& process, DWORD& code) {
  return WaitUntil([&process] { return !process.running(); }) && process.WaitForExit(code);
}

// A window of the test's own, to hold the foreground while the panel's is hidden.
class ForegroundHolder {
 public:
  ForegroundHolder() {
    hwnd_ = CreateWindowExW(0, L"Static", L"holder", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                            100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~ForegroundHolder() { DestroyWindow(hwnd_); }
  ForegroundHolder(const ForegroundHolder&) = delete;
  ForegroundHolder& operator=(const ForegroundHolder&) = delete;
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

TEST(SecondInstanceTest, ASecondStartEndsAndBringsTheFirstWindowToTheFront) {
  const std::filesystem::path demo = BesideThisTest(ZEK_DEMO_RELATIVE_PATH);
  ASSERT_NE(GetFileAttributesW(demo.c_str()), INVALID_FILE_ATTRIBUTES);
  // The second start shows whichever window of the class it finds first.
  ASSERT_EQ(FindWindowW(kMainWindowClass, nullptr), nullptr)
      << "a panel window is already open on this desktop";

  Process first(demo, L"");
  ASSERT_TRUE(first.started());
  HWND window = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    window = MainWindowOf(first.id());
    return (window != nullptr && IsWindowVisible(window)) || !first.running();
  }));
  ASSERT_TRUE(first.running()) << "another panel held the single-instance mutex";

  // Out of sight and behind another window, so that the second start has
  // something to do.
  ShowWindow(window, SW_HIDE);
  ForegroundHolder holder;
  SetForegroundWindow(holder.hwnd());
  ASSERT_FALSE(IsWindowVisible(window));
  ASSERT_EQ(GetForegroundWindow(), holder.hwnd());

  Process second(demo, L"");
  ASSERT_TRUE(second.started());
  DWORD second_code = STILL_ACTIVE;
  ASSERT_TRUE(Ended(second, second_code)) << "the second start is still running";
  EXPECT_EQ(second_code, 0u);

  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }))
      << "foreground: " << GetForegroundWindow() << ", panel: " << window;
  EXPECT_TRUE(first.running());

  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD first_code = STILL_ACTIVE;
  ASSERT_TRUE(Ended(first, first_code)) << "the first panel did not end after WM_CLOSE";
  EXPECT_EQ(first_code, 0u);
}

}  // namespace
