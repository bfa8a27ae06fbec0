// input.*: the shared input operations on each target device's lane.
#include "tools/serve/input_methods.h"

#include "emulhid/hid_types.h"
#include "tools/input_plan.h"
#include "tools/serve/fan_out.h"
#include "tools/us_layout.h"

namespace zek::serve {
namespace {

// Cap on input.key's usages; IntArray refuses an empty array and any array longer than this.
constexpr std::size_t kMaxKeysPerRequest = 16;
// Longest text input.type accepts, counted in bytes of the string.
constexpr std::size_t kMaxTypeLength = 4096;

using Op = std::function<void(InputOps&)>;

// Runs op on each target device's lane in the slot the request names (-1 when none or "all"). The
// merged move is ignored and no MoveDelta is passed, so these jobs never merge.
void ForInput(Session& session, const Call& call, const Params& params, const Respond& respond,
              Op op) {
  const TargetSpec target = params.Target();
  const std::int32_t slot = params.Slot();
  ForDevices(session, call, target, respond,
             [slot, op = std::move(op)](
                 DeviceLane& lane, const std::shared_ptr<RequestControl>& control,
                 const std::optional<MoveDelta>&) { return lane.RunInput(slot, control, op); });
}

// Every byte must have a US-layout keystroke. The check runs before anything is queued, so one bad
// character fails the whole request with a param error.
std::string TypeableText(const Params& params) {
  const std::string text = params.String("text");
  if (text.size() > kMaxTypeLength) {
    throw ParamError{"text", "longer than " + std::to_string(kMaxTypeLength) + " characters"};
  }
  for (char c : text) {
    if (!UsKeyStrokeOf(c)) throw ParamError{"text", "not printable ASCII (space … ~)"};
  }
  return text;
}

// Maps the name through ButtonOf; an unknown name throws, listing the accepted ones.
std::int32_t Button(const Params& params) {
  const std::optional<std::int32_t> button = ButtonOf(params.String("button"));
  if (!button) throw ParamError{"button", "not \"left\", \"right\" or \"middle\""};
  return *button;
}

std::chrono::milliseconds Millis(std::int32_t ms) {
  return std::chrono::milliseconds(ms);
}

}  // namespace

// Each branch reads and checks its params before ForDevices, so a ParamError leaves this function
// before any job is queued. The function returns true once a name matched, even when ForDevices
// then answers with an error.
bool CallInputMethod(Session& session, const Call& call, const Respond& respond) {
  const std::string& m = call.method;
  // Names outside the input. prefix are left for the other families.
  if (!m.starts_with("input.")) return false;
  const Params params(call.params);
  if (m == "input.key") {
    // Each usage must lie in kUsageFirstKey … kUsageRightGui, and there can be at most
    // kMaxKeysPerRequest of them.
    const std::vector<std::int32_t> usages =
        params.IntArray("usages", kUsageFirstKey, kUsageRightGui, kMaxKeysPerRequest);
    ForInput(session, call, params, respond, [usages](InputOps& ops) { ops.Keys(usages); });
  } else if (m == "input.type") {
    // TypeableText runs while the lambda is built, so its error is thrown here and not on a lane
    // thread.
    ForInput(session, call, params, respond,
             [text = TypeableText(params)](InputOps& ops) { ops.Type(text); });
  } else if (m == "input.click") {
    ForInput(session, call, params, respond,
             [button = Button(params)](InputOps& ops) { ops.Click(button); });
  } else if (m == "input.move") {
    // dx and dy are each bounded by ±kMaxMoveTotal. The slot travels inside the delta, so a summed
    // move still names its slot.
    const MoveDelta move{params.Int("dx", -kMaxMoveTotal, kMaxMoveTotal),
                         params.Int("dy", -kMaxMoveTotal, kMaxMoveTotal), params.Slot()};
    ForDevices(
        session, call, params.Target(), respond,
        [](DeviceLane& lane, const std::shared_ptr<RequestControl>& control,
           const std::optional<MoveDelta>& merged) {
          // merged: this move and those queued right behind it, summed.
          const MoveDelta sum = *merged;
          return lane.RunInput(sum.slot, control,
                               [sum](InputOps& ops) { ops.Move(sum.dx, sum.dy); });
        },
        move);
  } else if (m == "input.wheel") {
    // Wheel steps share the move bound, ±kMaxMoveTotal.
    const std::int32_t n = params.Int("n", -kMaxMoveTotal, kMaxMoveTotal);
    ForInput(session, call, params, respond, [n](InputOps& ops) { ops.Wheel(n); });
  } else if (m == "input.media") {
    const std::int32_t usage = params.Int("usage", 1, kMaxConsumerUsage);
    ForInput(session, call, params, respond, [usage](InputOps& ops) { ops.Media(usage); });
  } else if (m == "input.tap") {
    const TouchPoint point = params.Position();
    // hold_ms is optional: when absent, kDefaultTapHoldMs is used unchecked; when present, it must
    // lie in 0 … kMaxGestureMs or the call throws.
    const auto hold = Millis(params.IntOr("hold_ms", 0, kMaxGestureMs, kDefaultTapHoldMs));
    ForInput(session, call, params, respond,
             [point, hold](InputOps& ops) { ops.Tap(point, hold); });
  } else if (m == "input.swipe") {
    // from and to are nested objects whose errors carry the prefix, such as "from.x".
    const TouchPoint from = params.Position("from");
    const TouchPoint to = params.Position("to");
    const auto span = Millis(params.IntOr("ms", 0, kMaxGestureMs, kDefaultSwipeMs));
    ForInput(session, call, params, respond,
             [from, to, span](InputOps& ops) { ops.Swipe(from, to, span); });
  } else if (m == "input.touch") {
    const std::string action = params.String("action");
    // "down" and "move" both send TouchMove with a position; "up" reads none.
    if (action == "up") {
      ForInput(session, call, params, respond, [](InputOps& ops) { ops.TouchUp(); });
    } else if (action == "down" || action == "move") {
      const TouchPoint point = params.Position();
      ForInput(session, call, params, respond, [point](InputOps& ops) { ops.TouchMove(point); });
    } else {
      throw ParamError{"action", "not \"down\", \"move\" or \"up\""};
    }
  } else if (m == "input.release_all") {
    ForInput(session, call, params, respond, [](InputOps& ops) { ops.ReleaseAll(); });
  } else {
    // An input. name that no branch knows returns false, so the caller goes on to the next family.
    return false;
  }
  return true;
}

}  // namespace zek::serve
