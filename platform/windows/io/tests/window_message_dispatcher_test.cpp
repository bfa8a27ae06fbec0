// Reports from many reader threads reach the UI thread's window through one
// posted message, however many there are.
#include "platform/windows/io/window_message_dispatcher.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace zek::win {
namespace {

// More tasks than a thread's message queue holds (10 000 messages by default), so
// that one message per task would lose wake-ups.
constexpr int kPosters = 4;
constexpr int kTasksPerPoster = 5000;

struct Ran {
  int poster;
  int sequence;
  DWORD thread;
};

class WindowMessageDispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = Procedure;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    ::RegisterClassW(&window_class);
    window_ = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                window_class.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    dispatcher_ = std::make_unique<WindowMessageDispatcher>();
    current_ = this;
  }
  void TearDown() override {
    current_ = nullptr;
    ::DestroyWindow(window_);
  }

  // Takes every wake-up message from the queue, running what each one asks for.
  int DispatchWakeMessages() {
    int count = 0;
    MSG msg;
    while (
        ::PeekMessageW(&msg, window_, dispatcher_->Message(), dispatcher_->Message(), PM_REMOVE)) {
      ::DispatchMessageW(&msg);
      ++count;
    }
    return count;
  }

  void PostFromThreads() {
    std::vector<std::thread> posters;
    for (int poster = 0; poster < kPosters; ++poster) {
      posters.emplace_back([this, poster, dispatcher = dispatcher_->Dispatcher()] {
        for (int sequence = 0; sequence < kTasksPerPoster; ++sequence) {
          dispatcher->Post([this, poster, sequence] {
            ran_.push_back({poster, sequence, ::GetCurrentThreadId()});
          });
        }
      });
    }
    for (std::thread& poster : posters) poster.join();
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (current_ != nullptr && message == current_->dispatcher_->Message()) {
      current_->dispatcher_->RunPending();
      return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
  }

  static constexpr const wchar_t* kClassName = L"ZekDispatcherTestWindow";
  static inline WindowMessageDispatcherTest* current_ = nullptr;
  HWND window_ = nullptr;
  std::unique_ptr<WindowMessageDispatcher> dispatcher_;
  std::vector<Ran> ran_;
};

TEST_F(WindowMessageDispatcherTest, AFloodCostsOneMessageAndRunsInOrderOnTheUiThread) {
  dispatcher_->AttachWindow(window_);
  PostFromThreads();

  EXPECT_EQ(DispatchWakeMessages(), 1);
  ASSERT_EQ(ran_.size(), std::size_t{kPosters * kTasksPerPoster});
  std::array<int, kPosters> next{};
  for (const Ran& task : ran_) {
    EXPECT_EQ(task.sequence, next[task.poster]++) << "poster " << task.poster;
    EXPECT_EQ(task.thread, ::GetCurrentThreadId());
  }
}

TEST_F(WindowMessageDispatcherTest, AQueueThatRanEmptyWakesAgain) {
  dispatcher_->AttachWindow(window_);
  dispatcher_->Dispatcher()->Post([this] { ran_.push_back({0, 0, 0}); });
  EXPECT_EQ(DispatchWakeMessages(), 1);
  dispatcher_->Dispatcher()->Post([this] { ran_.push_back({0, 1, 0}); });
  dispatcher_->Dispatcher()->Post([this] { ran_.push_back({0, 2, 0}); });
  EXPECT_EQ(DispatchWakeMessages(), 1);
  EXPECT_EQ(ran_.size(), 3u);
}

TEST_F(WindowMessageDispatcherTest, ReportsPostedBeforeTheWindowExistsWakeItOnceAttached) {
  // Readers start while the window is being created.
  PostFromThreads();
  EXPECT_EQ(DispatchWakeMessages(), 0);

  dispatcher_->AttachWindow(window_);
  EXPECT_EQ(DispatchWakeMessages(), 1);
  EXPECT_EQ(ran_.size(), std::size_t{kPosters * kTasksPerPoster});
}

// Ends the dialog when the wake-up never arrives, so that the test fails instead of
// hanging.
constexpr UINT kGuardMilliseconds = 5000;
constexpr UINT kEndDialogMessage = WM_APP + 1;
HWND g_dialog = nullptr;

INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    g_dialog = dialog;
    return TRUE;
  }
  if (message == kEndDialogMessage) {
    ::EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

// A caption-less dialog: its loop is the one message boxes run, and without a
// frame the X server maps and unmaps it without waiting for a window manager.
struct alignas(DWORD) DialogTemplate {
  DLGTEMPLATE header{WS_POPUP, 0, 0, 0, 0, 10, 10};
  WORD menu = 0;
  WORD window_class = 0;
  WORD title = 0;
};

TEST_F(WindowMessageDispatcherTest, AModalDialogLoopDeliversTheWakeUp) {
  // Message boxes and menus run their own loops; the wake-up goes to the window, not
  // to the thread, so those loops dispatch it too.
  dispatcher_->AttachWindow(window_);
  dispatcher_->Dispatcher()->Post([this] {
    ran_.push_back({0, 0, 0});
    ::PostMessageW(g_dialog, kEndDialogMessage, 0, 0);
  });
  const UINT_PTR guard = ::SetTimer(
      nullptr, 0, kGuardMilliseconds,
      [](HWND, UINT, UINT_PTR, DWORD) { ::PostMessageW(g_dialog, kEndDialogMessage, 0, 0); });
  const DialogTemplate dialog;
  ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), &dialog.header, nullptr, DialogProcedure,
                            0);
  ::KillTimer(nullptr, guard);
  EXPECT_EQ(ran_.size(), 1u);
}

}  // namespace
}  // namespace zek::win
