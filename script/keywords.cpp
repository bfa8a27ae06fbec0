#include "script/keywords.h"

#include <limits>

namespace zek {
namespace {

constexpr std::int32_t kNoLowerBound = std::numeric_limits<std::int32_t>::min();

// One checked argument: arguments[argument] must lie in least … most.
struct TRangeRule {
  ScriptOpcode opcode;
  std::size_t argument;
  std::int32_t least;
  std::int32_t most;
};

// Bounds of the rules; a value with kNoLowerBound is checked from above only.
constexpr std::int32_t kMaxByte = 255;
constexpr std::int32_t kMinParam = 10;
constexpr std::int32_t kMinDelay = 1;  // milliseconds
constexpr std::int32_t kMaxDelay = 59999;
constexpr std::int32_t kMinKeyUsage = 4;  // keyboard usage "a", the first key
constexpr std::int32_t kMinMouseButton = 1;
constexpr std::int32_t kMaxMouseButton = 5;
constexpr std::int32_t kMaxPointer = 4096;  // relative move per axis, either way
constexpr std::int32_t kMaxWheel = 15;      // notches, either way
constexpr std::int32_t kMinConsumerUsage = 32;
constexpr std::int32_t kMaxConsumerUsage = 4096;
constexpr std::int32_t kMaxTouch = 3840;  // absolute touch coordinate

constexpr TRangeRule kRangeRules[] = {
    {kOpParam, 0, kMinParam, kMaxByte},
    {kOpDelay, 0, kMinDelay, kMaxDelay},
    {kOpDelay, 1, kNoLowerBound, kMaxByte},
    {kOpKeyDown, 0, kMinKeyUsage, kMaxByte},
    {kOpKeyUp, 0, kMinKeyUsage, kMaxByte},
    {kOpMouseDown, 0, kMinMouseButton, kMaxMouseButton},
    {kOpMouseUp, 0, kMinMouseButton, kMaxMouseButton},
    {kOpPointer, 0, -kMaxPointer, kMaxPointer},
    {kOpPointer, 1, -kMaxPointer, kMaxPointer},
    {kOpPointer, 2, kNoLowerBound, kMaxByte},
    {kOpWheel, 0, -kMaxWheel, kMaxWheel},
    {kOpConsumer, 0, kMinConsumerUsage, kMaxConsumerUsage},
    {kOpTouch, 0, kNoLowerBound, kMaxTouch},
    {kOpTouch, 1, kNoLowerBound, kMaxTouch},
    {kOpTouch, 2, kNoLowerBound, kMaxByte},
};

}  // namespace

bool ScriptArgumentsInRange(int opcode, const TScriptArguments& arguments) {
  for (const TRangeRule& rule : kRangeRules) {
    if (rule.opcode != opcode) continue;
    const std::int32_t value = arguments[rule.argument];
    if (value < rule.least || value > rule.most) return false;
  }
  return true;
}

}  // namespace zek
