// What every fuzz target shares: an invariant that must hold for any input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace zek::fuzz {

// Aborts with the broken invariant, so that libFuzzer saves the input as a crash.
inline void Require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  std::abort();
}

}  // namespace zek::fuzz
