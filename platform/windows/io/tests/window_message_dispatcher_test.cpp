// Reports from many reader threads reach the UI thread's window through one
// posted message, however many there are.
#include "platform/windows/io/window_message_dispatcher.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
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

// One message for the posts, and one the drain asks for before its first task, in
// case that task runs a nested loop (which then finds the queue drained).
constexpr int kMessagesPerDrain = 2;

TEST_F(WindowMessageDispatcherTest, AFloodCostsTwoMessagesAndRunsInOrderOnTheUiThread) {
  dispatcher_->AttachWindow(window_);
  PostFromThreads();

  EXPECT_EQ(DispatchWakeMessages(), kMessagesPerDrain);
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
  EXPECT_EQ(DispatchWakeMessages(), kMessagesPerDrain);
  EXPECT_EQ(ran_.size(), 3u);
}

TEST_F(WindowMessageDispatcherTest, ReportsPostedBeforeTheWindowExistsWakeItOnceAttached) {
  // Readers start while the window is being created.
  PostFromThreads();
  EXPECT_EQ(DispatchWakeMessages(), 0);

  dispatcher_->AttachWindow(window_);
  EXPECT_EQ(DispatchWakeMessages(), kMessagesPerDrain);
  EXPECT_EQ(ran_.size(), std::size_t{kPosters * kTasksPerPoster});
}

// Ends the dialog when the wake-up never arrives, so that the test fails instead of
// hanging.
constexpr UINT kGuardMilliseconds = 5000;
constexpr UINT kEndDialogMessage = WM_APP + 1;
HWND g_dialog = nullptr;

// Runs once the dialog exists, before its loop takes messages.
std::function<void()> g_whileDialogOpen;

INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    g_dialog = dialog;
    if (g_whileDialogOpen) g_whileDialogOpen();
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

// Recorded when the dialog's loop has ended.
constexpr int kDialogClosed = -1;

// Ends the dialog, or the guard timer does after kGuardMilliseconds.
void RunGuardedDialog() {
  const UINT_PTR guard = ::SetTimer(
      nullptr, 0, kGuardMilliseconds,
      [](HWND, UINT, UINT_PTR, DWORD) { ::PostMessageW(g_dialog, kEndDialogMessage, 0, 0); });
  const DialogTemplate dialog;
  ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), &dialog.header, nullptr, DialogProcedure,
                            0);
  ::KillTimer(nullptr, guard);
}

TEST_F(WindowMessageDispatcherTest, AModalDialogLoopDeliversTheWakeUp) {
  // Message boxes and menus run their own loops; the wake-up goes to the window, not
  // to the thread, so those loops dispatch it too.
  dispatcher_->AttachWindow(window_);
  dispatcher_->Dispatcher()->Post([this] {
    ran_.push_back({0, 0, 0});
    ::PostMessageW(g_dialog, kEndDialogMessage, 0, 0);
  });
  RunGuardedDialog();
  EXPECT_EQ(ran_.size(), 1u);
}

// A device message opens a modal box while another waits behind it: the box's loop
// runs that one, and one a reader posts while the box is open, in order; the last
// one ends the dialog, so a stall shows as the guard closing it instead.
TEST_F(WindowMessageDispatcherTest, AModalDialogOpenedByATaskRunsTheTasksBehindIt) {
  dispatcher_->AttachWindow(window_);
  const std::shared_ptr<UiDispatcher> poster = dispatcher_->Dispatcher();
  poster->Post([this, poster] {
    ran_.push_back({0, 0, 0});
    g_whileDialogOpen = [this, poster] {
      std::thread reader([this, poster] {
        poster->Post([this] {
          ran_.push_back({0, 2, 0});
          ::PostMessageW(g_dialog, kEndDialogMessage, 0, 0);
        });
      });
      reader.join();
    };
    RunGuardedDialog();
    g_whileDialogOpen = nullptr;
    ran_.push_back({0, kDialogClosed, 0});
  });
  poster->Post([this] { ran_.push_back({0, 1, 0}); });

  DispatchWakeMessages();
  std::vector<int> order;
  for (const Ran& task : ran_) order.push_back(task.sequence);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, kDialogClosed}));
}

}  // namespace
}  // namespace zek::win
