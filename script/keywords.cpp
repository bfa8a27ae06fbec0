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

constexpr std::int32_t kMaxUsage = 255;     // keyboard usages and the byte-sized extras
constexpr std::int32_t kMaxDelay = 59999;   // milliseconds
constexpr std::int32_t kMaxPointer = 4096;  // relative move per axis
constexpr std::int32_t kMaxWheel = 15;
constexpr std::int32_t kMaxTouch = 3840;  // absolute touch coordinate

constexpr TRangeRule kRangeRules[] = {
    {kOpParam, 0, 10, kMaxUsage},
    {kOpDelay, 0, 1, kMaxDelay},
    {kOpDelay, 1, kNoLowerBound, kMaxUsage},
    {kOpKeyDown, 0, 4, kMaxUsage},
    {kOpKeyUp, 0, 4, kMaxUsage},
    {kOpMouseDown, 0, 1, 5},
    {kOpMouseUp, 0, 1, 5},
    {kOpPointer, 0, -kMaxPointer, kMaxPointer},
    {kOpPointer, 1, -kMaxPointer, kMaxPointer},
    {kOpPointer, 2, kNoLowerBound, kMaxUsage},
    {kOpWheel, 0, -kMaxWheel, kMaxWheel},
    {kOpConsumer, 0, 32, 4096},
    {kOpTouch, 0, kNoLowerBound, kMaxTouch},
    {kOpTouch, 1, kNoLowerBound, kMaxTouch},
    {kOpTouch, 2, kNoLowerBound, kMaxUsage},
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
