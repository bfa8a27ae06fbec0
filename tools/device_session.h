// One device driven by zek-tool: chosen among those attached, opened on the
// engine, admitted by its authentication answer, then asked and told things with
// every wait bounded. Errors are printed on err as
//   zek-tool: device SERIAL: CAUSE
// and come back as the tool's exit code.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/hid_report.h"
#include "tools/device_options.h"
#include "tools/tool_backend.h"
#include "tools/tool_engine.h"

namespace zek {

// The permission hint every "cannot open" error carries.
inline constexpr std::string_view kUdevRuleFile = "packaging/linux/70-zek.rules";

class DeviceSession {
 public:
  DeviceSession(const ToolDeviceBackend& backend, const DeviceOptions& options, std::ostream& err);

  // Chooses the device (--serial, or the only one), checks that it can be opened,
  // starts the engine on it and waits for its admission and for the status and
  // configuration admission asks for. kToolOk, or the exit code of the error it
  // printed.
  int Open();

  DeviceEngine& Engine() { return engine_->Engine(); }
  ToolEngine& Tool() { return *engine_; }
  TDevPara* Device() const { return entry_.get(); }
  const std::string& Serial() const { return serial_; }

  // Runs send, then waits for the device's next message of code. nullopt after
  // printing why none came (unplugged, write failed, no answer in time).
  std::optional<THIDbuffer> Ask(const std::function<void()>& send, std::uint8_t code);
  // Waits until the engine has applied a message of code read since the session
  // was opened (such as the configuration admission asked for).
  bool AwaitApplied(std::uint8_t code);
  // Every frame sent so far was written and the device still answers: a status
  // round trip. kToolOk or kToolRefused after printing the cause.
  int Confirm();
  // Some frame since admission was dropped: none of its writes transferred.
  bool FramesDropped() const;
  // Prints "zek-tool: device SERIAL: cause"; returns code.
  int Fail(std::string_view cause, int code);

 private:
  // Why an awaited answer did not come, printed; always kToolRefused.
  int Diagnose();
  bool Gone() const;
  int FailOpen(std::string_view cause);

  const ToolDeviceBackend& backend_;
  const DeviceOptions& options_;
  std::ostream& err_;
  std::unique_ptr<ToolEngine> engine_;
  std::shared_ptr<TDevPara> entry_;
  std::string serial_;
  std::string path_;
  std::uint64_t openMark_ = 0;
  int droppedBefore_ = 0;
};

}  // namespace zek
