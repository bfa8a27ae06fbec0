// key, type, click, move, wheel, media: input reports built by the panel's
// EmulHid and sent to the chosen slot, always ending with everything released.
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "core/group_send.h"
#include "core/senders.h"
#include "direct/released_reports.h"
#include "emulhid/emul_hid.h"
#include "tools/device_commands.h"
#include "tools/held_input.h"
#include "tools/tool_usage.h"
#include "tools/us_layout.h"
#include "tools/zek_tool.h"

namespace zek {
namespace {

// The largest move or wheel turn one command accepts; reports carry at most
// MouseMaxXY (MouseMaxWheel) each, so a long one is sent in steps.
constexpr std::int32_t kMaxMoveTotal = 32767;
constexpr std::int32_t kMaxConsumerUsage = 0xFFFF;

// What to send, decided before the device is opened so that bad input sends nothing.
struct InputPlan {
  std::vector<std::int32_t> keys;  // key: pressed in order, released in reverse
  std::string text;                // type
  std::int32_t button = 0;         // click
  std::int32_t dx = 0, dy = 0;     // move
  std::int32_t wheel = 0;          // wheel
  std::int32_t consumer = 0;       // media
};

// Sends a command's reports in order until one is dropped: the rest would only
// wait out their attempts on a device that takes nothing (kStallMargin bounds what
// follows). Then the all-released report of that kind goes out once.
class InputSender {
 public:
  explicit InputSender(DeviceSession& session)
      : session_(session),
        device_(session.Device()),
        slot_(session.Engine().CurSub()),
        held_(device_->thread, slot_) {}

  // The process is ending and its release has let go of this device's input.
  bool Released() const { return held_.Released(); }

  void Send(int kind) {
    if (stopped_) return;
    if (!held_.Send([this, kind] { SendHidReport(device_, hid_, kind, slot_); })) {
      stopped_ = true;
      return;
    }
    if (session_.FramesDropped()) {
      stopped_ = true;
      ReleaseAfterDrop(kind);
    }
  }

  void Keys(const std::vector<std::int32_t>& keys) {
    for (std::int32_t usage : keys) {
      if (stopped_) return;
      hid_.KeyAdd(usage);
      Send(kReportKeyboard);
    }
    for (auto it = keys.rbegin(); it != keys.rend() && !stopped_; ++it) {
      hid_.KeyRemove(*it);
      Send(kReportKeyboard);
    }
    ReleaseKeys();
  }

  void Type(const std::string& text) {
    for (char c : text) {
      if (stopped_) return;
      const UsKeyStroke stroke = *UsKeyStrokeOf(c);
      if (stroke.shift) hid_.KeyAdd(kUsageLeftShift);
      hid_.KeyAdd(stroke.usage);
      Send(kReportKeyboard);
      ReleaseKeys();
    }
  }

  void Click(std::int32_t button) {
    hid_.MouseSet(button, 1);
    Send(kReportMouse);
    hid_.MouseSet(button, 0);
    Send(kReportMouse);
  }

  // Steps of at most `step` until total is sent.
  void Relative(std::int32_t usage, std::int32_t total, std::int32_t step) {
    while (total != 0 && !stopped_) {
      const std::int32_t part = total > 0 ? std::min(total, step) : std::max(total, -step);
      hid_.MouseSet(usage, part);
      Send(kReportMouse);
      total -= part;
    }
  }

  void Move(std::int32_t dx, std::int32_t dy) {
    while ((dx != 0 || dy != 0) && !stopped_) {
      const std::int32_t px = dx > 0 ? std::min(dx, MouseMaxXY) : std::max(dx, -MouseMaxXY);
      const std::int32_t py = dy > 0 ? std::min(dy, MouseMaxXY) : std::max(dy, -MouseMaxXY);
      hid_.MouseSet(kUsageX, px);
      hid_.MouseSet(kUsageY, py);
      Send(kReportMouse);
      dx -= px;
      dy -= py;
    }
  }

  void Media(std::int32_t usage) {
    hid_.SetConsumer(usage);
    Send(kReportConsumer);
    hid_.SetConsumer(0);
    Send(kReportConsumer);
  }

 private:
  // The key table never reuses its holes: cleared once nothing is held.
  void ReleaseKeys() {
    hid_.KeyClear();
    Send(kReportKeyboard);
  }

  // Whatever the command held of kind is let go, in one frame (its attempts bounded
  // by the write limit), whether or not the device takes it.
  void ReleaseAfterDrop(int kind) {
    hid_.KeyClear();
    hid_.PointerClear();
    hid_.SetConsumer(0);
    SendReportToGroup(device_, {}, slot_, ReleasedReport(kind, hid_).span());
  }

  DeviceSession& session_;
  TDevPara* device_;
  std::int32_t slot_;
  HeldInput held_;
  EmulHid hid_;
  bool stopped_ = false;
};

std::optional<std::int32_t> ButtonOf(const std::string& name) {
  if (name == "left") return kUsageButtonLeft;
  if (name == "right") return kUsageButtonRight;
  if (name == "middle") return kUsageButtonMiddle;
  return std::nullopt;
}

// Why a number argument is refused: "move: not a number in -32767 … 32767: 1e3".
std::string NumberProblem(const std::string& word, std::int32_t low, std::int32_t high,
                          const std::string& text) {
  return word + ": not a number in " + std::to_string(low) + " … " + std::to_string(high) + ": " +
         text;
}

// Refuses the input before anything is sent; prints the reason. nullopt: refused.
std::optional<InputPlan> PlanInput(const std::vector<std::string>& c, std::ostream& err) {
  InputPlan plan;
  const std::string& word = c[0];
  const auto bad = [&err](const std::string& reason) -> std::optional<InputPlan> {
    RefuseUsage(err, reason);
    return std::nullopt;
  };
  const auto number = [&](std::size_t i, std::int32_t low,
                          std::int32_t high) -> std::optional<std::int32_t> {
    const auto value = ParseToolInteger(c[i], low, high);
    if (!value) bad(NumberProblem(word, low, high, c[i]));
    return value;
  };
  if (word == "key") {
    if (c.size() < 2) return bad("key: missing USAGE");
    for (std::size_t i = 1; i < c.size(); ++i) {
      const auto usage = ParseToolInteger(c[i], kUsageFirstKey, kUsageRightGui);
      if (!usage) {
        err << "zek-tool: not a key usage (" << kUsageFirstKey << " … " << kUsageRightGui
            << "): " << c[i] << '\n';
        return std::nullopt;
      }
      plan.keys.push_back(*usage);
    }
    return plan;
  }
  const std::string_view argument = word == "type" ? "TEXT" : word == "click" ? "BUTTON" : "N";
  const std::string problem =
      word == "move" ? ArityProblem(c, 1, {"DX", "DY"}) : ArityProblem(c, 1, {argument});
  if (!problem.empty()) return bad(problem);
  if (word == "type") {
    for (char ch : c[1]) {
      if (!UsKeyStrokeOf(ch)) {
        err << "zek-tool: cannot type byte " << static_cast<int>(static_cast<unsigned char>(ch))
            << ": only printable ASCII on a US layout\n";
        return std::nullopt;
      }
    }
    plan.text = c[1];
  } else if (word == "click") {
    if (!ButtonOf(c[1])) return bad("click: not left, right or middle: " + c[1]);
    plan.button = *ButtonOf(c[1]);
  } else if (word == "move") {
    const auto dx = number(1, -kMaxMoveTotal, kMaxMoveTotal);
    if (!dx) return std::nullopt;
    const auto dy = number(2, -kMaxMoveTotal, kMaxMoveTotal);
    if (!dy) return std::nullopt;
    plan.dx = *dx;
    plan.dy = *dy;
  } else if (word == "wheel") {
    const auto n = number(1, -kMaxMoveTotal, kMaxMoveTotal);
    if (!n) return std::nullopt;
    plan.wheel = *n;
  } else if (word == "media") {
    const auto usage = number(1, 1, kMaxConsumerUsage);
    if (!usage) return std::nullopt;
    plan.consumer = *usage;
  } else {
    return bad(word + ": unknown command");
  }
  return plan;
}

void SendPlan(const std::string& word, const InputPlan& plan, InputSender& sender) {
  if (word == "key") sender.Keys(plan.keys);
  if (word == "type") sender.Type(plan.text);
  if (word == "click") sender.Click(plan.button);
  if (word == "move") sender.Move(plan.dx, plan.dy);
  if (word == "wheel") sender.Relative(kUsageWheel, plan.wheel, MouseMaxWheel);
  if (word == "media") sender.Media(plan.consumer);
}

}  // namespace

int CheckInputCommand(const DeviceOptions& options, std::ostream& err) {
  return PlanInput(options.command, err) ? kToolOk : kToolBadInput;
}

int RunInputCommand(const ToolDeviceBackend& backend, const DeviceOptions& options,
                    std::ostream& out, std::ostream& err) {
  const std::optional<InputPlan> plan = PlanInput(options.command, err);
  if (!plan) return kToolBadInput;
  DeviceSession session(backend, options, err);
  if (const int opened = session.Open(); opened != kToolOk) return opened;
  InputSender sender(session);
  SendPlan(options.command[0], *plan, sender);
  // The console was closed (or Ctrl+C, signing out): the process ends now.
  if (sender.Released()) return kToolRefused;
  // Confirm names the dropped frame (or the unplug) without a round trip.
  if (const int confirmed = session.Confirm(); confirmed != kToolOk) return confirmed;
  out << "ok";
  for (const std::string& part : options.command) out << ' ' << part;
  out << '\n';
  return kToolOk;
}

}  // namespace zek
