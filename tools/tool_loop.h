// The tool's UI thread: its main thread runs the engine and drains the dispatcher
// the readers post to, while it waits for what a command expects. Every wait has
// a deadline.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "core/queued_ui_dispatcher.h"

namespace zek {

class ToolLoop {
 public:
  using Clock = std::chrono::steady_clock;

  ToolLoop();

  const std::shared_ptr<QueuedUiDispatcher>& Dispatcher() const { return dispatcher_; }

  // Any thread: makes a waiting RunUntil look at its condition again.
  void Wake();
  // The same, as a function that stays safe to call after the loop is gone.
  std::function<void()> WakeFunction() const;

  // Runs posted tasks until done() holds (true) or the deadline passes (false);
  // done() is checked on this thread after every drain.
  bool RunUntil(const std::function<bool()>& done, Clock::time_point deadline);
  bool RunFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return RunUntil(done, Clock::now() + limit);
  }

 private:
  struct Signal {
    std::mutex mutex;
    std::condition_variable woken;
    bool pending = false;
  };
  // Shared with the dispatcher's wake function, which readers may call late.
  std::shared_ptr<Signal> signal_;
  std::shared_ptr<QueuedUiDispatcher> dispatcher_;
};

}  // namespace zek
