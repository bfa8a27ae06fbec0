// A test's busy wait on another thread's progress, with a bound: a fault shows
// as a failed check instead of a hung test run.
#pragma once

#include <chrono>
#include <thread>

namespace zek::fakes {

inline constexpr std::chrono::seconds kSpinPatience{60};

// Yields until done() holds; false if it still does not after `patience`.
template <typename Done>
bool SpinUntil(Done done, std::chrono::seconds patience = kSpinPatience) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return done();
    std::this_thread::yield();
  }
  return true;
}

}  // namespace zek::fakes
