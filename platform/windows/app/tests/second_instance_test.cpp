// The built demo started twice as processes, as the operator would start the
// panel twice: the second start ends at once and brings the first window up.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/windows/testing/program_process.h"

namespace {

using zek::win::testing::BesideThisTest;
using zek::win::testing::MainWindowOf;

constexpr auto kPatience = std::chrono::seconds(30);
constexpr DWORD kPollMs = 20;
constexpr DWORD kExitWaitMs = 30'000;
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

class ChildProcess {
 public:
  explicit ChildProcess(const std::wstring& path) {
    std::wstring command = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    started_ = CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &info_) != 0;
  }
  ~ChildProcess() {
    if (!started_) return;
    // A test that failed half-way leaves no panel behind to hold the mutex.
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info_.hProcess, 1);
      WaitForSingleObject(info_.hProcess, kExitWaitMs);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return started_; }
  DWORD Id() const { return info_.dwProcessId; }
  bool Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
  // Waits for the end; false if the process is still running after the limit.
  bool Ended() const {
    return WaitUntil([this] { return !Running(); });
  }
  DWORD ExitCode() const {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
};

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
  const std::wstring demo = BesideThisTest(ZEK_DEMO_RELATIVE_PATH).wstring();
  ASSERT_NE(GetFileAttributesW(demo.c_str()), INVALID_FILE_ATTRIBUTES);
  // The second start shows whichever window of the class it finds first.
  ASSERT_EQ(FindWindowW(kMainWindowClass, nullptr), nullptr)
      << "a panel window is already open on this desktop";

  ChildProcess first(demo);
  ASSERT_TRUE(first.Started());
  HWND window = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    window = MainWindowOf(first.Id());
    return (window != nullptr && IsWindowVisible(window)) || !first.Running();
  }));
  ASSERT_TRUE(first.Running()) << "another panel held the single-instance mutex";

  // Out of sight and behind another window, so that the second start has
  // something to do.
  ShowWindow(window, SW_HIDE);
  ForegroundHolder holder;
  SetForegroundWindow(holder.hwnd());
  ASSERT_FALSE(IsWindowVisible(window));
  ASSERT_EQ(GetForegroundWindow(), holder.hwnd());

  ChildProcess second(demo);
  ASSERT_TRUE(second.Started());
  ASSERT_TRUE(second.Ended()) << "the second start is still running";
  EXPECT_EQ(second.ExitCode(), 0u);

  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }))
      << "foreground: " << GetForegroundWindow() << ", panel: " << window;
  EXPECT_TRUE(first.Running());

  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(first.Ended()) << "the first panel did not end after WM_CLOSE";
  EXPECT_EQ(first.ExitCode(), 0u);
}

}  // namespace
