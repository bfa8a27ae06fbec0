#include "core/tests/test_ui_loop.h"

namespace zek::fakes {

TestUiLoop::TestUiLoop() : signal_(std::make_shared<Signal>()) {
  // Readers may outlive this loop together with the dispatcher they hold; the
  // signal is shared so that a late wake-up never touches a freed object.
  dispatcher_ = std::make_shared<QueuedUiDispatcher>([signal = signal_] {
    {
      std::lock_guard lock(signal->mutex);
      signal->pending = true;
      ++signal->wakes;
    }
    signal->woken.notify_all();
  });
}

bool TestUiLoop::WaitForWake(std::chrono::seconds patience) {
  std::unique_lock lock(signal_->mutex);
  const bool woken = signal_->woken.wait_for(lock, patience, [this] { return signal_->pending; });
  signal_->pending = false;
  return woken;
}

bool TestUiLoop::PumpUntil(const std::function<bool()>& done, std::chrono::seconds patience) {
  // A condition may also turn true without a task (a reader ending), so the wait
  // is short as well as woken.
  constexpr std::chrono::milliseconds kRecheck{5};
  const auto give_up = std::chrono::steady_clock::now() + patience;
  RunPending();
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return done();
    {
      std::unique_lock lock(signal_->mutex);
      signal_->woken.wait_for(lock, kRecheck, [this] { return signal_->pending; });
      signal_->pending = false;
    }
    RunPending();
  }
  return true;
}

std::size_t TestUiLoop::RunPending() {
  const std::size_t ran = dispatcher_->RunPending();
  tasks_run_ += ran;
  return ran;
}

int TestUiLoop::Wakes() const {
  std::lock_guard lock(signal_->mutex);
  return signal_->wakes;
}

}  // namespace zek::fakes
