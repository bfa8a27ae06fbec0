/*
 * Carries one request's questions to one device and waits for the answers in the engine's shared
 * report log. Each wait starts from a log mark taken before sending, so only messages posted after
 * that point are considered. A wait ends early when frames have been dropped on the device's path
 * since the link was made, or, in AwaitState, when the device is gone. On a miss, Fail records
 * whether to report the device gone or a timeout.
 */
#include "tools/serve/lane_link.h"

#include <algorithm>

namespace zek::serve {
namespace {

// While a state is awaited, the question goes out again this often (a lost
// answer costs one interval, not the request).
constexpr std::chrono::milliseconds kAskAgainInterval{250};

}  // namespace

LaneLink::LaneLink(ServeEngine& engine, DeviceView view)
    : engine_(engine),
      view_(std::move(view)),
      droppedBefore_(engine.Log().DroppedFrames(view_.path)) {}

bool LaneLink::FramesDropped() const {
  return engine_.Log().DroppedFrames(view_.path) > droppedBefore_;
}

bool LaneLink::Gone() const {
  const std::optional<DeviceView> now = engine_.Find(view_.serial);
  // A device no longer found, or found with another generation, counts as gone.
  return !now || now->generation != view_.generation;
}

void LaneLink::Fail() {
  // Gone or dropped frames give kDeviceGone; otherwise the answer simply did not arrive in time.
  error_ = Gone() || FramesDropped() ? kDeviceGone : kTimeout;
}

std::optional<THIDbuffer> LaneLink::Ask(const std::function<void()>& send, std::uint8_t code) {
  ReportLog& log = engine_.Log();
  // The mark is taken before send, so an answer posted while send runs is still found.
  const std::uint64_t mark = log.Mark();
  send();
  std::optional<THIDbuffer> found;
  // If frames were already dropped, no wait is made and the call fails at once.
  if (!FramesDropped()) {
    engine_.WaitFor(
        [&] {
          found = log.FindPosted(view_.path, code, mark);
          return found.has_value() || FramesDropped();
        },
        ServeEngine::Clock::now() + engine_.Waits().answer);
  }
  if (!found) Fail();
  return found;
}

std::optional<THIDbuffer> LaneLink::AwaitState(const std::function<void()>& send,
                                               const std::function<void()>& ask, std::uint8_t code,
                                               const std::function<bool(const THIDbuffer&)>& wanted,
                                               std::string_view) {
  ReportLog& log = engine_.Log();
  const auto deadline = ServeEngine::Clock::now() + engine_.Waits().answer;
  std::uint64_t mark = log.Mark();
  send();
  std::optional<THIDbuffer> shown;
  // The deadline is fixed before the first send. Each pass waits at most kAskAgainInterval, then
  // asks again, so a 1000 ms answer wait re-asks roughly three times.
  while (!FramesDropped() && !Gone()) {
    const auto until = std::min(deadline, ServeEngine::Clock::now() + kAskAgainInterval);
    bool other = false;
    engine_.WaitFor(
        [&] {
          const std::vector<THIDbuffer> seen = log.AllPosted(view_.path, code, mark);
          for (const THIDbuffer& message : seen) {
            // When several wanted messages are seen, the last one wins.
            if (wanted(message)) shown = message;
          }
          // Messages arrived but none was wanted: the wait wakes early and asks again instead of
          // sitting out the interval.
          other = !seen.empty() && !shown;
          return shown.has_value() || other;
        },
        until);
    if (shown || ServeEngine::Clock::now() >= deadline) break;
    // A fresh mark, so messages already judged are not scanned again after re-asking.
    mark = log.Mark();
    ask();
  }
  if (!shown) Fail();
  return shown;
}

}  // namespace zek::serve
