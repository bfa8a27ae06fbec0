#include "core/clock.h"

#include <thread>

namespace zek {

void SystemClock::SleepFor(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace zek
