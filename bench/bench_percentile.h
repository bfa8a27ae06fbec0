// The benchmarks' percentile of samples in nanoseconds, in microseconds: the
// sample at that fraction of the sorted samples (0 without samples).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zek::bench {

inline double PercentileUs(std::vector<std::int64_t> samples_ns, double fraction) {
  if (samples_ns.empty()) return 0;
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(samples_ns.size() - 1));
  std::nth_element(samples_ns.begin(), samples_ns.begin() + static_cast<std::ptrdiff_t>(at),
                   samples_ns.end());
  return static_cast<double>(samples_ns[at]) / 1000.0;
}

}  // namespace zek::bench
