// A UiDispatcher made of a locked queue that the UI thread drains. Posting never
// waits; the UI thread is woken once when the queue turns non-empty, not once per
// task, so a flood of reports costs one wake-up (one posted window message in the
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
  // wake: called on the posting thread, outside the lock, when the queue goes from
  // empty to non-empty (and by RunPending when it leaves tasks behind). It must
  // make the UI thread call RunPending soon and must not wait for it.
  using WakeFunction = std::function<void()>;

  explicit QueuedUiDispatcher(WakeFunction wake);

  void Post(std::function<void()> task) override;

  // UI thread: runs the tasks that were queued when it was called, one at a time in
  // queue order, and returns how many ran. Tasks taken one by one keep the order
  // even when a task re-enters RunPending (a modal box pumping messages). If tasks
  // posted meanwhile remain, it wakes again so the UI thread gets a turn in between.
  std::size_t RunPending();

  std::size_t PendingCount() const;

 private:
  WakeFunction wake_;
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace zek
