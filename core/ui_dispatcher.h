// Carries work from reader threads to the UI thread, which owns the device table.
#pragma once

#include <functional>

namespace zek {

class UiDispatcher {
 public:
  virtual ~UiDispatcher() = default;
  // Called on any thread; never waits for the UI thread. Tasks posted by one
  // thread run on the UI thread in the order they were posted.
  virtual void Post(std::function<void()> task) = 0;
};

}  // namespace zek
