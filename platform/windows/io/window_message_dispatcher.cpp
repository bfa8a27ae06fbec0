#include "platform/windows/io/window_message_dispatcher.h"

#include <atomic>
#include <utility>

#include "core/owed_wake_up.h"

namespace zek::win {

// Posts the wake-up message; one that could not be posted (no window yet, or a
// full message queue) is owed (OwedWakeUp).
class WindowMessageDispatcher::Wake {
 public:
  explicit Wake(UINT message)
      : message_(message), owed_([this] {
          const HWND window = window_.load();
          return window != nullptr && ::PostMessageW(window, message_, 0, 0) != FALSE;
        }) {}

  UINT message() const { return message_; }
  void Attach(HWND window) { window_ = window; }

  void Post() { owed_.Wake(); }
  void PayOwed() { owed_.PayOwed(); }

 private:
  const UINT message_;
  std::atomic<HWND> window_{nullptr};
  OwedWakeUp owed_;
};

class WindowMessageDispatcher::Poster final : public UiDispatcher {
 public:
  Poster(std::shared_ptr<QueuedUiDispatcher> queue, std::shared_ptr<Wake> wake)
      : queue_(std::move(queue)), wake_(std::move(wake)) {}

  void Post(std::function<void()> task) override {
    queue_->Post(std::move(task));
    wake_->PayOwed();
  }

 private:
  const std::shared_ptr<QueuedUiDispatcher> queue_;
  const std::shared_ptr<Wake> wake_;
};

WindowMessageDispatcher::WindowMessageDispatcher(UINT message)
    : wake_(std::make_shared<Wake>(message)),
      queue_(std::make_shared<QueuedUiDispatcher>([wake = wake_] { wake->Post(); })),
      poster_(std::make_shared<Poster>(queue_, wake_)) {}

void WindowMessageDispatcher::AttachWindow(HWND window) {
  wake_->Attach(window);
  wake_->PayOwed();
}

void WindowMessageDispatcher::RetryOwedWake() {
  wake_->PayOwed();
}

UINT WindowMessageDispatcher::Message() const {
  return wake_->message();
}

}  // namespace zek::win
