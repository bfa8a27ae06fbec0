// key, type, click, move, wheel, media, tap, swipe, touch: the shared input
// operations (InputOps) on the chosen device and slot, always ending with
// everything released.
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/group_send.h"
#include "core/senders.h"
#include "tools/device_commands.h"
#include "tools/held_input.h"
#include "tools/input_ops.h"
#include "tools/input_plan.h"
#include "tools/zek_tool.h"

namespace zek {
namespace {

// How often a gesture's pause looks whether a release took over.
constexpr std::chrono::milliseconds kPauseSlice{10};

// The command line's path to the device: every report goes through HeldInput, so
// that a release at the console's end comes after it; a dropped report stops the
// command (the rest would only wait out their attempts on a device that takes
// nothing; kStallMargin bounds what follows).
class CommandChannel final : public ReportChannel {
 public:
  explicit CommandChannel(DeviceSession& session)
      : session_(session),
        device_(session.Device()),
        slot_(session.Engine().CurSub()),
        held_(device_->thread, slot_) {}

  // The process is ending and its release has let go of this device's input.
  bool Released() const { return held_.Released(); }

  Outcome Send(std::span<const std::uint8_t> report) override {
    if (!held_.Send([&] { SendReportToGroup(device_, {}, slot_, report); })) return Outcome::kStop;
    return session_.FramesDropped() ? Outcome::kDropped : Outcome::kSent;
  }
  void SendFinal(std::span<const std::uint8_t> report) override {
    SendReportToGroup(device_, {}, slot_, report);
  }
  bool Pause(std::chrono::milliseconds span) override {
    const auto end = std::chrono::steady_clock::now() + span;
    while (!held_.Released()) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= end) return true;
      std::this_thread::sleep_for(
          std::min<std::chrono::steady_clock::duration>(kPauseSlice, end - now));
    }
    return false;
  }
  void ContactAt(TouchPoint point) override { held_.Touched(point.x, point.y); }

 private:
  DeviceSession& session_;
  TDevPara* device_;
  std::int32_t slot_;
  HeldInput held_;
};

void SendPlan(const InputPlan& plan, InputOps& ops) {
  const std::string& word = plan.word;
  if (word == "key") ops.Keys(plan.keys);
  if (word == "type") ops.Type(plan.text);
  if (word == "click") ops.Click(plan.button);
  if (word == "move") ops.Move(plan.dx, plan.dy);
  if (word == "wheel") ops.Wheel(plan.wheel);
  if (word == "media") ops.Media(plan.consumer);
  if (word == "tap") ops.Tap(plan.from, plan.span);
  if (word == "swipe") ops.Swipe(plan.from, plan.to, plan.span);
  if (word == "touch") {
    // The command line holds nothing past its end: down and move show the
    // position, and the contact lifts as the command ends.
    if (plan.action != TouchAction::kUp) ops.TouchDown(plan.from);
    ops.TouchUp();
  }
}

}  // namespace

int CheckInputCommand(const DeviceOptions& options, std::ostream& err) {
  return PlanInput(options, err) ? kToolOk : kToolBadInput;
}

int RunInputCommand(const ToolDeviceBackend& backend, const DeviceOptions& options,
                    std::ostream& out, std::ostream& err) {
  const std::optional<InputPlan> plan = PlanInput(options, err);
  if (!plan) return kToolBadInput;
  DeviceSession session(backend, options, err);
  if (const int opened = session.Open(); opened != kToolOk) return opened;
  CommandChannel channel(session);
  InputOps ops(channel);
  SendPlan(*plan, ops);
  // The console was closed (or Ctrl+C, signing out): the process ends now.
  if (channel.Released()) return kToolRefused;
  // Confirm names the dropped frame (or the unplug) without a round trip.
  if (const int confirmed = session.Confirm(); confirmed != kToolOk) return confirmed;
  out << "ok";
  for (const std::string& part : options.command) out << ' ' << part;
  out << '\n';
  return kToolOk;
}

}  // namespace zek
