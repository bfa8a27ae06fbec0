// The single-instance rule with the real mutex and window calls. Another thread
// plays the running instance: the mutex belongs to a thread, so a claim from any
// other thread meets it as a second process would.
#include "platform/windows/io/single_instance.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/windows/wide_text.h"

namespace zek::win {
namespace {

// Own names per test, so that a panel running on the same desktop is never touched.
std::string UniqueName(const char* role) {
  static std::atomic<int> counter{0};
  return std::string("zek-test-") + role + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(counter++);
}

constexpr DWORD kClaimPatienceMs = 60000;

// Holds the mutex on its own thread until destroyed, as the first instance does.
class RunningInstance {
 public:
  explicit RunningInstance(const std::string& mutex_name) {
    thread_ = std::thread([this, mutex_name] {
      claimed_ = ClaimSingleInstance(mutex_name, "no-window-class");
      ::SetEvent(claimed_event_);
      ::WaitForSingleObject(stop_, INFINITE);
    });
    // Bounded: a claim that never returns fails the test instead of hanging it.
    ::WaitForSingleObject(claimed_event_, kClaimPatienceMs);
  }
  ~RunningInstance() {
    ::SetEvent(stop_);
    thread_.join();
    ::CloseHandle(stop_);
    ::CloseHandle(claimed_event_);
  }
  InstanceStart claimed() const { return claimed_; }

 private:
  HANDLE stop_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE claimed_event_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  InstanceStart claimed_ = InstanceStart::kAlreadyRunning;
  std::thread thread_;
};

// A top-level window of its own class, standing in for the running main window.
class MainWindow {
 public:
  explicit MainWindow(const std::string& class_name) : class_name_(Wide(class_name)) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = ::DefWindowProcW;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.lpszClassName = class_name_.c_str();
    ::RegisterClassW(&window_class);
    // Frameless, so that the X server maps and unmaps it without waiting for a
    // window manager.
    window_ = ::CreateWindowExW(0, class_name_.c_str(), L"zek test", WS_POPUP, 10, 10, 200, 100,
                                nullptr, nullptr, window_class.hInstance, nullptr);
  }
  ~MainWindow() {
    ::DestroyWindow(window_);
    ::UnregisterClassW(class_name_.c_str(), ::GetModuleHandleW(nullptr));
  }
  HWND get() const { return window_; }

 private:
  std::wstring class_name_;
  HWND window_ = nullptr;
};

TEST(SingleInstance, TheFirstClaimGoesOn) {
  EXPECT_EQ(ClaimSingleInstance(UniqueName("mutex"), UniqueName("class")), InstanceStart::kFirst);
}

TEST(SingleInstance, ASecondClaimBeforeTheWindowExistsEndsSilently) {
  const std::string mutex_name = UniqueName("mutex");
  RunningInstance first(mutex_name);
  ASSERT_EQ(first.claimed(), InstanceStart::kFirst);
  EXPECT_EQ(ClaimSingleInstance(mutex_name, UniqueName("class")), InstanceStart::kAlreadyRunning);
}

TEST(SingleInstance, AMutexLeftByAnInstanceThatDiedCountsAsFree) {
  const std::string mutex_name = UniqueName("mutex");
  // The owner ends without releasing: the mutex is abandoned.
  std::thread([&] {
    ASSERT_EQ(ClaimSingleInstance(mutex_name, "x"), InstanceStart::kFirst);
  }).join();
  EXPECT_EQ(ClaimSingleInstance(mutex_name, UniqueName("class")), InstanceStart::kFirst);
}

struct ShowCase {
  const char* name;
  int initial_show;  // how the running window was left
  bool iconic_after;
};

void PrintTo(const ShowCase& c, std::ostream* out) {
  *out << c.name;
}

class SingleInstanceShowTest : public ::testing::TestWithParam<ShowCase> {};

TEST_P(SingleInstanceShowTest, ASecondClaimShowsTheRunningWindowAsItWasAndEnds) {
  const ShowCase& c = GetParam();
  const std::string mutex_name = UniqueName("mutex");
  const std::string class_name = UniqueName("class");
  RunningInstance first(mutex_name);
  MainWindow window(class_name);
  ASSERT_NE(window.get(), nullptr);
  if (c.initial_show != SW_HIDE) {
    ::ShowWindow(window.get(), c.initial_show);
    ::ShowWindow(window.get(), SW_HIDE);
  }

  EXPECT_EQ(ClaimSingleInstance(mutex_name, class_name), InstanceStart::kAlreadyRunning);
  EXPECT_TRUE(::IsWindowVisible(window.get()));
  // SW_SHOW does not restore: a minimised window comes back minimised.
  EXPECT_EQ(::IsIconic(window.get()) != 0, c.iconic_after);
  EXPECT_EQ(::GetForegroundWindow(), window.get());
}

INSTANTIATE_TEST_SUITE_P(WindowStates, SingleInstanceShowTest,
                         ::testing::Values(ShowCase{"hidden", SW_HIDE, false},
                                           ShowCase{"minimised", SW_SHOWMINNOACTIVE, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zek::win
