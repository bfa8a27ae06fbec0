#include "core/queued_ui_dispatcher.h"

#include <utility>

namespace zek {

QueuedUiDispatcher::QueuedUiDispatcher(WakeFunction wake) : wake_(std::move(wake)) {}

void QueuedUiDispatcher::Post(std::function<void()> task) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    wake = ClaimWake();
  }
  if (wake && wake_) wake_();
}

std::size_t QueuedUiDispatcher::RunPending() {
  std::size_t budget = 0;
  {
    std::lock_guard lock(mutex_);
    // This call is what the outstanding wake-up asked for.
    wake_outstanding_ = false;
    budget = queue_.size();
  }
  std::size_t ran = 0;
  while (ran < budget) {
    std::function<void()> task;
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) break;
      task = std::move(queue_.front());
      queue_.pop_front();
      wake = ClaimWake();
    }
    // Before the task: if it runs a nested message loop, the wake-up lets that
    // loop run the tasks behind it; once this drain has taken them, the wake-up
    // finds an empty queue.
    if (wake && wake_) wake_();
    task();
    ++ran;
  }
  return ran;
}

bool QueuedUiDispatcher::ClaimWake() {
  if (queue_.empty() || wake_outstanding_) return false;
  wake_outstanding_ = true;
  return true;
}

std::size_t QueuedUiDispatcher::PendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace zek
