// Sleeps of the reader loop go through this seam so that tests can check the
// sequence of sleeps instead of measuring time.
#pragma once

#include <chrono>

namespace zek {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void SleepFor(std::chrono::milliseconds duration) = 0;
};

class SystemClock final : public Clock {
 public:
  void SleepFor(std::chrono::milliseconds duration) override;
};

}  // namespace zek
