#include "tools/tool_loop.h"

namespace zek {
namespace {

void Raise(std::mutex& mutex, std::condition_variable& woken, bool& pending) {
  {
    std::lock_guard lock(mutex);
    pending = true;
  }
  woken.notify_all();
}

}  // namespace

ToolLoop::ToolLoop() : signal_(std::make_shared<Signal>()) {
  dispatcher_ = std::make_shared<QueuedUiDispatcher>(
      [signal = signal_] { Raise(signal->mutex, signal->woken, signal->pending); });
}

void ToolLoop::Wake() {
  Raise(signal_->mutex, signal_->woken, signal_->pending);
}

std::function<void()> ToolLoop::WakeFunction() const {
  return [signal = signal_] { Raise(signal->mutex, signal->woken, signal->pending); };
}

bool ToolLoop::RunUntil(const std::function<bool()>& done, Clock::time_point deadline) {
  for (;;) {
    dispatcher_->RunPending();
    if (done()) return true;
    std::unique_lock lock(signal_->mutex);
    if (!signal_->woken.wait_until(lock, deadline, [this] { return signal_->pending; })) {
      lock.unlock();
      // One last drain: what arrived just before the deadline still counts.
      dispatcher_->RunPending();
      return done();
    }
    signal_->pending = false;
  }
}

}  // namespace zek
