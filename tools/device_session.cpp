/*
 * Opens one device for zek-tool in two steps that must run in order before any other call. Choose
 * picks an entry from the backend's enumeration by path, by serial, or as the only device; Admit
 * starts a ToolEngine that sees only that device, then waits for its admission and for the status
 * and configuration answers that admission brings. Ask, AwaitState and AwaitApplied send through
 * the engine and run its loop, bounded by the answer wait, until the engine's log holds a message
 * of the asked code from this device's path, posted after a mark. A failed wait goes through
 * Diagnose, which prints the cause.
 */
#include "tools/device_session.h"

#include <algorithm>
#include <ostream>

#include "core/senders.h"
#include "protocol/messages.h"
#include "tools/admission.h"
#include "tools/no_device_hint.h"
#include "tools/zek_tool.h"

namespace zek {
namespace {

// While a state is awaited, the question goes out again this often even when no
// answer showed the old state (a lost answer costs one interval, not the command).
constexpr std::chrono::milliseconds kAskAgainInterval{250};

THIDDeviceList OnlySerial(const THIDDeviceList& all, const std::string& serial) {
  THIDDeviceList chosen;
  std::copy_if(all.begin(), all.end(), std::back_inserter(chosen),
               [&serial](const THIDdeviceInfo& d) { return d.SerialNumberString == serial; });
  return chosen;
}

THIDDeviceList OnlyPath(const THIDDeviceList& all, const std::string& path) {
  THIDDeviceList chosen;
  std::copy_if(all.begin(), all.end(), std::back_inserter(chosen),
               [&path](const THIDdeviceInfo& d) { return d.SymLink == path; });
  return chosen;
}

}  // namespace

DeviceSession::DeviceSession(const ToolDeviceBackend& backend, const DeviceOptions& options,
                             std::ostream& err)
    : backend_(backend), options_(options), err_(err) {}

int DeviceSession::Fail(std::string_view cause, int code) {
  // serial_ is empty until Choose sets it, except where a failure sets it just before calling.
  err_ << "zek-tool: device " << serial_ << ": " << cause << '\n';
  return code;
}

int DeviceSession::FailOpen(std::string_view cause, int code) {
  err_ << "zek-tool: " << cause << '\n';
  return code;
}

bool DeviceSession::Gone() const {
  // The device counts as gone once its entry has left the engine's table.
  return engine_->Engine().IndexOf(entry_.get()) < 0;
}

int DeviceSession::Open() {
  if (const int chosen = Choose(); chosen != kToolOk) return chosen;
  return Admit();
}

int DeviceSession::Choose() {
  if (!backend_.enumerate || !backend_.makePort) {
    return FailOpen("this build reaches no devices", kToolBadInput);
  }
  const THIDDeviceList all = backend_.enumerate();
  if (all.empty()) return NoDeviceFound(err_);
  if (options_.path) {
    // One device of a run over several, named by its path: it went away since.
    const THIDDeviceList matching = OnlyPath(all, *options_.path);
    if (matching.empty()) {
      // The message names the serial the run gave, since no entry was chosen.
      serial_ = options_.serial.value_or("");
      return Fail("was unplugged", kToolRefused);
    }
    chosen_ = matching.front();
  } else if (options_.serial) {
    const THIDDeviceList matching = OnlySerial(all, *options_.serial);
    if (matching.empty())
      return FailOpen("no device with serial " + *options_.serial, kToolNoDevice);
    chosen_ = matching.front();
  } else if (all.size() > 1) {
    err_ << "zek-tool: " << all.size() << " devices found; choose one with --serial:\n";
    for (const THIDdeviceInfo& d : all)
      err_ << "device " << d.SerialNumberString << ' ' << d.SymLink << '\n';
    return kToolBadInput;
  } else {
    chosen_ = all.front();
  }
  serial_ = chosen_.SerialNumberString;
  path_ = chosen_.SymLink;
  return kToolOk;
}

int DeviceSession::Admit() {
  if (backend_.checkAccess) {
    if (const std::optional<AccessProblem> denied = backend_.checkAccess(path_)) {
      return Fail(denied->cause, denied->permission ? kToolNoPermission : kToolRefused);
    }
  }

  // By path when the run named the device so: another may carry the same serial.
  engine_ = std::make_unique<ToolEngine>(
      backend_, [enumerate = backend_.enumerate, serial = serial_,
                 path = options_.path ? std::optional<std::string>(path_) : std::nullopt] {
        // Filtered again on every enumeration, so the engine's table holds only the chosen device,
        // or every device that carries its serial.
        return path ? OnlyPath(enumerate(), *path) : OnlySerial(enumerate(), serial);
      });
  // Marked before Start so that AwaitApplied later finds the answers that admission asks for.
  openMark_ = engine_->Log().Mark();
  engine_->Start();
  entry_ = engine_->Engine().EntryAt(0);
  // Null when the device left between Choose and Start.
  if (!entry_) return Fail("was unplugged", kToolRefused);
  Engine().SetCurSub(options_.slot);

  const auto decided = [this] { return Gone() || entry_->admitted || !entry_->thread; };
  if (!AwaitAdmission(*engine_, {entry_}, decided,
                      ToolLoop::Clock::now() + options_.waits.admission)) {
    return Fail("did not answer the authentication request within " +
                    std::to_string(options_.waits.admission.count()) + " ms",
                kToolRefused);
  }
  if (Gone()) return Fail("was unplugged", kToolRefused);
  if (!entry_->admitted)
    return Fail("refused: its authentication answer failed the check", kToolRefused);
  // Counted after admission so that FramesDropped ignores drops made during admission; until this
  // point it compares against zero.
  droppedBefore_ = engine_->Log().DroppedFrames(path_);
  // Admission asked for both: once they are applied, no answer to it can be taken
  // for the answer to a command, and the entry holds the device's own values.
  if (!AwaitApplied(kMsgStatus) || !AwaitApplied(kMsgConfig)) return kToolRefused;
  if (options_.admitted) options_.admitted(entry_->bleName);
  return kToolOk;
}

int DeviceSession::Diagnose() {
  // Without a hot-plug monitor the table may not know yet: look again.
  if (!Gone()) Engine().ReconcileDevices();
  // An entry with no thread also counts as unplugged.
  if (Gone() || !entry_->thread) return Fail("was unplugged", kToolRefused);
  if (FramesDropped()) return FailDropped();
  return Fail("no answer within " + std::to_string(options_.waits.answer.count()) + " ms",
              kToolRefused);
}

std::optional<THIDbuffer> DeviceSession::Ask(const std::function<void()>& send, std::uint8_t code) {
  // Marked before send so that an answer posted while sending is still found, and older messages
  // of the same code are not taken.
  const std::uint64_t mark = engine_->Log().Mark();
  send();
  // A dropped frame is final: the device will not answer what it never got.
  if (FramesDropped()) {
    Diagnose();
    return std::nullopt;
  }
  std::optional<THIDbuffer> answer;
  const bool answered = engine_->Loop().RunFor(
      [&] {
        answer = engine_->Log().FindPosted(path_, code, mark);
        return answer.has_value() || Gone();
      },
      options_.waits.answer);
  // RunFor also ends when the device is gone, in which case Diagnose reports it as unplugged.
  if (!answered || !answer) {
    Diagnose();
    return std::nullopt;
  }
  // Posted means queued: one more drain and the engine has applied it.
  engine_->Loop().Dispatcher()->RunPending();
  return answer;
}

std::optional<THIDbuffer> DeviceSession::AwaitState(
    const std::function<void()>& send, const std::function<void()>& ask, std::uint8_t code,
    const std::function<bool(const THIDbuffer&)>& wanted, std::string_view refusal) {
  // A single deadline covers every round of asking.
  const auto deadline = ToolLoop::Clock::now() + options_.waits.answer;
  std::uint64_t mark = engine_->Log().Mark();
  send();
  bool answered = false;
  std::optional<THIDbuffer> shown;
  while (!FramesDropped() && !Gone()) {
    // Each round lasts at most kAskAgainInterval. For example, with a 1000 ms answer wait and no
    // messages, there are four rounds of 250 ms, and ask is sent after each of the first three.
    const auto until = std::min(deadline, ToolLoop::Clock::now() + kAskAgainInterval);
    bool other = false;
    engine_->Loop().RunUntil(
        [&] {
          const std::vector<THIDbuffer> seen = engine_->Log().AllPosted(path_, code, mark);
          for (const THIDbuffer& message : seen) {
            // The last message that shows the wanted state is the one kept.
            if (wanted(message)) shown = message;
          }
          // Messages came but none showed the state, so the round ends early and the question goes
          // out again.
          other = !seen.empty() && !shown;
          return shown.has_value() || other || Gone();
        },
        until);
    // Kept across rounds: whether anything came decides between printing the refusal and calling
    // Diagnose.
    answered = answered || other || shown.has_value();
    if (shown || ToolLoop::Clock::now() >= deadline) break;
    // A fresh mark, so that messages already judged are not judged again.
    mark = engine_->Log().Mark();
    ask();
  }
  if (FramesDropped()) {
    Diagnose();
    return std::nullopt;
  }
  if (shown && !Gone()) {
    engine_->Loop().Dispatcher()->RunPending();
    return shown;
  }
  // A state that was shown on a device now gone falls through to Diagnose, which reports the
  // device as unplugged.
  if (answered && !Gone()) {
    Fail(refusal, kToolRefused);
  } else {
    Diagnose();
  }
  return std::nullopt;
}

bool DeviceSession::AwaitApplied(std::uint8_t code) {
  // openMark_ reaches back to the open, so a message already taken by an earlier wait still
  // counts.
  const bool applied = engine_->Loop().RunFor(
      [&] { return Gone() || engine_->Log().FindPosted(path_, code, openMark_).has_value(); },
      options_.waits.answer);
  engine_->Loop().Dispatcher()->RunPending();
  if (applied && !Gone()) return true;
  Diagnose();
  return false;
}

bool DeviceSession::FramesDropped() const {
  return engine_->Log().DroppedFrames(path_) > droppedBefore_;
}

int DeviceSession::FailDropped() {
  return Fail("a frame could not be written", kToolRefused);
}

int DeviceSession::Confirm() {
  if (FramesDropped()) return Diagnose();
  if (!Ask([this] { CmdQueryStatus(entry_.get()); }, kMsgStatus)) return kToolRefused;
  return kToolOk;
}

}  // namespace zek
