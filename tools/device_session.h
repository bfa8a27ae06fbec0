// One device driven by zek-tool: chosen among those attached, opened on the
// engine, admitted by its authentication answer, then asked and told things with
// every wait bounded. Errors are printed on err as
//   zek-tool: device SERIAL: CAUSE
// and come back as the tool's exit code.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/senders.h"
#include "protocol/hid_report.h"
#include "tools/device_link.h"
#include "tools/device_options.h"
#include "tools/tool_backend.h"
#include "tools/tool_engine.h"

namespace zek {

// How long a device that stops taking frames can keep a command past its time
// limit: the frame that is dropped and the one all-released report after it,
// each at most kSendAttempts writes of at most kIoWaitLimit.
inline constexpr std::chrono::milliseconds kStallMargin = 2 * kSendAttempts * kIoWaitLimit;

class DeviceSession final : public DeviceLink {
 public:
  DeviceSession(const ToolDeviceBackend& backend, const DeviceOptions& options, std::ostream& err);

  // Choose, then Admit. kToolOk, or the exit code of the error it printed.
  int Open();
  // Chooses the device (--serial, or the only one) from the list discovery gives,
  // without opening it. kToolOk, or the exit code of the error it printed.
  int Choose();
  // Checks that the chosen device can be opened, starts the engine on it and waits
  // for its admission and for the status and configuration admission asks for.
  int Admit();
  const THIDdeviceInfo& Chosen() const { return chosen_; }

  DeviceEngine& Engine() { return engine_->Engine(); }
  ToolEngine& Tool() { return *engine_; }
  TDevPara* Device() const override { return entry_.get(); }
  const std::string& Serial() const { return serial_; }

  // Runs send, then waits for the device's next message of code. nullopt after
  // printing why none came (unplugged, write failed, no answer in time); a frame
  // send could not write ends it at once, without waiting.
  std::optional<THIDbuffer> Ask(const std::function<void()>& send, std::uint8_t code) override;
  // Runs send, then waits until a message of code shows what wanted asks for,
  // sending ask again whenever one shows otherwise: another program's poll of the
  // same device may be answered first, with the state from before. nullopt after
  // printing why none did within the answer time; refusal is the cause printed
  // when messages came but none showed it.
  std::optional<THIDbuffer> AwaitState(const std::function<void()>& send,
                                       const std::function<void()>& ask, std::uint8_t code,
                                       const std::function<bool(const THIDbuffer&)>& wanted,
                                       std::string_view refusal) override;
  // Waits until the engine has applied a message of code read since the session
  // was opened (such as the configuration admission asked for).
  bool AwaitApplied(std::uint8_t code);
  // Every frame sent so far was written and the device still answers: a status
  // round trip. kToolOk or kToolRefused after printing the cause.
  int Confirm();
  // Some frame since admission was dropped: none of its writes transferred.
  bool FramesDropped() const override;
  // "a frame could not be written", kToolRefused.
  int FailDropped();
  // Prints "zek-tool: device SERIAL: cause"; returns code.
  int Fail(std::string_view cause, int code);

 private:
  // Why an awaited answer did not come, printed; always kToolRefused.
  int Diagnose();
  bool Gone() const;
  int FailOpen(std::string_view cause, int code);

  const ToolDeviceBackend& backend_;
  const DeviceOptions& options_;
  std::ostream& err_;
  std::unique_ptr<ToolEngine> engine_;
  std::shared_ptr<TDevPara> entry_;
  THIDdeviceInfo chosen_;
  std::string serial_;
  std::string path_;
  std::uint64_t openMark_ = 0;
  int droppedBefore_ = 0;
};

}  // namespace zek
