#include "direct/key_chords.h"

#include <algorithm>

namespace zek {
namespace {

constexpr std::int32_t kUsageF12 = 69;
constexpr std::int32_t kUsageGraveAccent = 53;  // the key left of 1

bool Holds(const TIntArray& usages, std::int32_t usage) {
  return std::find(usages.begin(), usages.end(), usage) != usages.end();
}

bool InRange(std::int32_t usage) {
  return usage >= 0 && static_cast<std::size_t>(usage) < PhysicalKeys::kUsageCount;
}

}  // namespace

bool HasCtrlShift(const TIntArray& usages) {
  return (Holds(usages, kUsageLeftControl) || Holds(usages, kUsageRightControl)) &&
         (Holds(usages, kUsageLeftShift) || Holds(usages, kUsageRightShift));
}

bool HasStopChord(const TIntArray& usages) {
  return HasCtrlShift(usages) && (Holds(usages, kUsageF12) || Holds(usages, kUsageGraveAccent));
}

void PhysicalKeys::Press(std::int32_t usage) {
  if (InRange(usage)) held_.set(static_cast<std::size_t>(usage));
}

void PhysicalKeys::Release(std::int32_t usage) {
  if (InRange(usage)) held_.reset(static_cast<std::size_t>(usage));
}

bool PhysicalKeys::Holds(std::int32_t usage) const {
  return InRange(usage) && held_.test(static_cast<std::size_t>(usage));
}

bool HoldsStopKey(const PhysicalKeys& keys) {
  return keys.Holds(kUsageF12) || keys.Holds(kUsageGraveAccent);
}

bool HoldsStopChord(const PhysicalKeys& keys, bool ctrl_down, bool shift_down) {
  const bool ctrl = ctrl_down || keys.Holds(kUsageLeftControl) || keys.Holds(kUsageRightControl);
  const bool shift = shift_down || keys.Holds(kUsageLeftShift) || keys.Holds(kUsageRightShift);
  return ctrl && shift && HoldsStopKey(keys);
}

}  // namespace zek
