#include "core/queued_ui_dispatcher.h"

#include <utility>

namespace zek {

QueuedUiDispatcher::QueuedUiDispatcher(WakeFunction wake) : wake_(std::move(wake)) {}

void QueuedUiDispatcher::Post(std::function<void()> task) {
  bool was_empty = false;
  {
    std::lock_guard lock(mutex_);
    was_empty = queue_.empty();
    queue_.push_back(std::move(task));
  }
  if (was_empty && wake_) wake_();
}

std::size_t QueuedUiDispatcher::RunPending() {
  std::size_t budget = PendingCount();
  std::size_t ran = 0;
  while (ran < budget) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return ran;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
    ++ran;
  }
  // The queue never went empty, so no Post woke the UI thread for what is left.
  if (PendingCount() > 0 && wake_) wake_();
  return ran;
}

std::size_t QueuedUiDispatcher::PendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace zek
