// The wake-up of a QueuedUiDispatcher when posting it can fail (in the product:
// PostMessageW with no window yet, or with the thread's message queue full). The
// queue asks for a wake-up only when none is outstanding, so one that failed would
// leave the tasks behind it waiting for good; it is owed instead, and paid by the
// next post to the queue or, when none comes, by the UI thread's next timer tick.
#pragma once

#include <atomic>
#include <functional>

namespace zek {

class OwedWakeUp {
 public:
  // post: makes the UI thread drain the queue soon, without waiting for it; false
  // when it could not. Called from any thread.
  explicit OwedWakeUp(std::function<bool()> post);

  // The queue's wake function: posts; a failure is owed. Any thread.
  void Wake();
  // Posts again when a wake-up is owed: after each post to the queue, when the
  // window appears, and from the UI thread's timer tick. Any thread.
  void PayOwed();
  bool Owed() const { return owed_.load(); }

 private:
  const std::function<bool()> post_;
  std::atomic<bool> owed_{false};
};

}  // namespace zek
