// Reports reach the UI thread through a locked queue that the UI thread drains
// when a window message wakes it. One message is posted when the queue turns
// non-empty, never one per report, so a flood cannot run into the limit of the
// thread's message queue.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>

#include "core/queued_ui_dispatcher.h"

namespace zek::win {

// In the WM_APP range, which no system control sends.
inline constexpr UINT kRunPendingMessage = WM_APP + 0x2E1;

class WindowMessageDispatcher {
 public:
  // window: the UI thread's window whose procedure calls RunPending on `message`.
  // Posted to the window, not the thread, so that modal loops (message boxes, menus)
  // deliver it too.
  explicit WindowMessageDispatcher(HWND window, UINT message = kRunPendingMessage);

  // What the engine posts to; any thread.
  std::shared_ptr<UiDispatcher> Dispatcher() const { return queue_; }
  UINT Message() const { return message_; }

  // UI thread, from the window procedure on Message(): runs what is queued.
  std::size_t RunPending() { return queue_->RunPending(); }

 private:
  const UINT message_;
  const std::shared_ptr<QueuedUiDispatcher> queue_;
};

}  // namespace zek::win
