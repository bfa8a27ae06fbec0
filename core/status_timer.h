// The 5-second status poll timer, as a seam: a Win32 timer in the product, a flag
// that tests tick by hand.
#pragma once

#include <chrono>

namespace zek {

inline constexpr std::chrono::milliseconds kStatusPollInterval{5000};

class StatusTimer {
 public:
  virtual ~StatusTimer() = default;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
};

}  // namespace zek
