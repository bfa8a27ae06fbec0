// What the fuzz targets share: invariants that must hold for any input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/utf.h"

namespace zek::fuzz {

// Aborts with the broken invariant, so that libFuzzer saves the input as a crash.
inline void Require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  std::abort();
}

// Sanitising leaves well-formed UTF-8 as it is.
inline bool IsWellFormedUtf8(std::string_view text) {
  return SanitizeUtf8(text) == text;
}

}  // namespace zek::fuzz
