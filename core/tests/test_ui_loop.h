// The UI thread of a test: a QueuedUiDispatcher whose wake-up signals a condition
// variable, drained by the test's own thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "core/queued_ui_dispatcher.h"

namespace zek::fakes {

class TestUiLoop {
 public:
  TestUiLoop();

  const std::shared_ptr<QueuedUiDispatcher>& Dispatcher() const { return dispatcher_; }

  // Runs posted tasks as they come until done() holds; false if it still does not
  // after `patience` (a safety net against a hang, not a measurement).
  bool PumpUntil(const std::function<bool()>& done,
                 std::chrono::seconds patience = std::chrono::seconds(60));
  // Waits for at least one wake-up and returns without running anything.
  bool WaitForWake(std::chrono::seconds patience = std::chrono::seconds(60));
  std::size_t RunPending();
  // Tasks run by this loop so far.
  std::size_t TasksRun() const { return tasks_run_; }
  int Wakes() const;

 private:
  struct Signal {
    std::mutex mutex;
    std::condition_variable woken;
    bool pending = false;
    int wakes = 0;
  };
  std::shared_ptr<Signal> signal_;
  std::shared_ptr<QueuedUiDispatcher> dispatcher_;
  std::size_t tasks_run_ = 0;
};

}  // namespace zek::fakes
