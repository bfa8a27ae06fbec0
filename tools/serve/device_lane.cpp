#include "tools/serve/device_lane.h"

#include <thread>

#include "core/hid_port.h"
#include "core/senders.h"
#include "protocol/commands.h"

namespace zek::serve {
namespace {

// A report the writer queued (it was busy with another frame) is waited for before
// the next is given: queued input reports are last-state-wins, and a press must
// not be replaced by its own release. Bounded by the frame in progress and this
// one, each kSendAttempts writes of at most kIoWaitLimit, and a margin.
constexpr std::chrono::milliseconds kWriteWaitLimit =
    2 * kSendAttempts * kIoWaitLimit + kIoWaitLimit;
// How often a gesture's pause looks for a cancel.
constexpr std::chrono::milliseconds kPauseSlice{5};

}  // namespace

Json OkEntry() {
  return Json{{"ok", true}};
}

Json ErrorEntry(int code) {
  return Json{{"ok", false}, {"error", ErrorObject(code)}};
}

Admitted AwaitAdmitted(const ServeEngine& engine, const std::string& serial) {
  Admitted admitted;
  admitted.view = engine.AwaitDecided(serial, ServeEngine::Clock::now() + engine.Waits().admission);
  const auto fail = [&admitted](int code) {
    admitted.view.reset();
    admitted.error = ErrorEntry(code);
    return admitted;
  };
  if (!admitted.view) return fail(kDeviceGone);
  switch (admitted.view->auth) {
    case AuthState::kAdmitted:
      return admitted;
    case AuthState::kRefused:
      return fail(kDeviceRefused);
    default:
      return fail(kDeviceSilent);
  }
}

void LaneChannel::Begin(const DeviceView& view, ReportLog& log, std::int32_t slot,
                        std::shared_ptr<RequestControl> control) {
  handle_ = view.handle;
  path_ = view.path;
  log_ = &log;
  slot_ = slot;
  droppedBefore_ = log.DroppedFrames(path_);
  control_ = std::move(control);
  stoppedByCancel_ = false;
}

bool LaneChannel::Write(std::span<const std::uint8_t> report) {
  const std::optional<TFrame> frame = BuildHidDataFrame(slot_, report);
  if (!frame || !handle_) return false;
  // Refused: no reader (unplugged) or a stopped writer.
  if (!SendFrame(handle_.get(), *frame)) return false;
  if (handle_->writer && handle_->writer->Pending() > 0) {
    handle_->writer->Drain(std::chrono::steady_clock::now() + kWriteWaitLimit);
  }
  return log_->DroppedFrames(path_) == droppedBefore_;
}

ReportChannel::Outcome LaneChannel::Send(std::span<const std::uint8_t> report) {
  return Write(report) ? Outcome::kSent : Outcome::kDropped;
}

void LaneChannel::SendFinal(std::span<const std::uint8_t> report) {
  static_cast<void>(Write(report));
}

bool LaneChannel::Pause(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    if (Cancelled()) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        kPauseSlice, end - std::chrono::steady_clock::now()));
  }
  return true;
}

bool LaneChannel::Cancelled() {
  if (control_ && control_->cancelled) stoppedByCancel_ = true;
  return stoppedByCancel_;
}

Json DeviceLane::RunInput(std::int32_t slot, const std::shared_ptr<RequestControl>& control,
                          const std::function<void(InputOps&)>& op) {
  Admitted admitted = AwaitAdmitted(engine_, serial_);
  if (!admitted.view) return admitted.error;
  // A device plugged in again is a new device: what the old one held is gone with it.
  if (last_ && last_->generation != admitted.view->generation) ops_.clear();
  last_ = admitted.view;
  channel_.Begin(*admitted.view, engine_.Log(), slot, control);
  std::unique_ptr<InputOps>& ops = ops_[slot];
  if (!ops || ops->Stopped()) ops = std::make_unique<InputOps>(channel_);
  op(*ops);
  if (ops->Dropped()) return ErrorEntry(kDeviceGone);
  if (channel_.StoppedByCancel()) return ErrorEntry(kCancelled);
  return OkEntry();
}

bool DeviceLane::ReleaseAll() {
  bool all = true;
  if (!last_) return all;
  // A device unplugged since holds nothing of ours any more.
  const std::optional<DeviceView> now = engine_.Find(serial_);
  if (!now || now->generation != last_->generation) return all;
  for (auto& [slot, ops] : ops_) {
    channel_.Begin(*last_, engine_.Log(), slot, nullptr);
    all = ops->ReleaseAll() && all;
  }
  return all;
}

}  // namespace zek::serve
