// Reports reach the UI thread through a locked queue that the UI thread drains
// when a window message wakes it. A message is posted only when none is
// outstanding (one for the posts, one a drain asks for so that a modal box opened
// by a task can run the tasks behind it), never one per report, so a flood cannot
// run into the limit of the thread's message queue.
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
  // The wake-up is `message`, posted to the window given to AttachWindow, whose
  // procedure calls RunPending for it. Posted to the window, not to the thread, so
  // that modal loops (message boxes, menus) deliver it too.
  explicit WindowMessageDispatcher(UINT message = kRunPendingMessage);

  // UI thread, once the window exists (readers may post before): wakes it at once
  // when something is already queued.
  void AttachWindow(HWND window);

  // What the engine and its readers post to; any thread. It keeps the queue alive
  // for readers that outlive this object.
  std::shared_ptr<UiDispatcher> Dispatcher() const { return poster_; }
  UINT Message() const;

  // UI thread, from its timer tick: posts the wake-up again when the last post
  // failed and no post to the queue has paid it since.
  void RetryOwedWake();

  // UI thread, from the window procedure on Message(): runs what is queued.
  std::size_t RunPending() { return queue_->RunPending(); }

 private:
  class Wake;
  class Poster;

  std::shared_ptr<Wake> wake_;
  std::shared_ptr<QueuedUiDispatcher> queue_;
  std::shared_ptr<UiDispatcher> poster_;
};

}  // namespace zek::win
