#include "direct/key_chords.h"

#include <algorithm>

namespace zek {
namespace {

constexpr std::int32_t kUsageF12 = 69;
constexpr std::int32_t kUsageGraveAccent = 53;  // the key left of 1

bool Holds(const TIntArray& usages, std::int32_t usage) {
  return std::find(usages.begin(), usages.end(), usage) != usages.end();
}

}  // namespace

bool HasCtrlShift(const TIntArray& usages) {
  return (Holds(usages, kUsageLeftControl) || Holds(usages, kUsageRightControl)) &&
         (Holds(usages, kUsageLeftShift) || Holds(usages, kUsageRightShift));
}

bool HasStopChord(const TIntArray& usages) {
  return HasCtrlShift(usages) && (Holds(usages, kUsageF12) || Holds(usages, kUsageGraveAccent));
}

}  // namespace zek
