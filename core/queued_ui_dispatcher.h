// A UiDispatcher made of a locked queue that the UI thread drains. Posting never
// waits; the UI thread is woken once for a batch of tasks, not once per task, so a
// flood of reports costs a wake-up or two (one posted window message each in the
// product) however many tasks it queues.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "core/ui_dispatcher.h"

namespace zek {

class QueuedUiDispatcher final : public UiDispatcher {
 public:
  // wake: called outside the lock whenever tasks are queued and no wake-up is
  // outstanding (none asked for since RunPending last started): by Post, and by
  // RunPending before it runs a task that has others behind it. It must make the
  // UI thread call RunPending soon and must not wait for it.
  using WakeFunction = std::function<void()>;

  explicit QueuedUiDispatcher(WakeFunction wake);

  void Post(std::function<void()> task) override;

  // UI thread: runs the tasks that were queued when it was called, one at a time in
  // queue order, and returns how many ran. A task may run a nested message loop (a
  // modal box opened by a device message): a wake-up is outstanding whenever tasks
  // wait behind the running one, so that loop calls RunPending again and the tasks
  // run, in order, while the box is open. Tasks posted meanwhile and left when the
  // drain ends are covered by a wake-up too, so the UI thread gets a turn in between.
  std::size_t RunPending();

  std::size_t PendingCount() const;

 private:
  // With the lock held: true when the caller must wake (tasks are queued and no
  // wake-up is outstanding); the wake-up then counts as outstanding.
  bool ClaimWake();

  WakeFunction wake_;
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  bool wake_outstanding_ = false;
};

}  // namespace zek
