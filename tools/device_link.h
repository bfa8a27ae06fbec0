// What a device operation needs of the program that drives the device: its entry
// to send through, a question answered, a state awaited. zek-tool's commands give
// it on a session of their own (DeviceSession), the serve session on its shared
// engine; the operations (script_ops.h) are written once against it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "core/dev_para.h"
#include "protocol/hid_report.h"

namespace zek {

class DeviceLink {
 public:
  virtual ~DeviceLink() = default;
  virtual TDevPara* Device() const = 0;
  // Runs send, then waits for the device's next message of code. nullopt when none
  // came (the link records why); a frame send could not write ends it at once.
  virtual std::optional<THIDbuffer> Ask(const std::function<void()>& send, std::uint8_t code) = 0;
  // Runs send, then waits until a message of code shows what wanted asks for,
  // sending ask again whenever one shows otherwise. nullopt when none did; refusal
  // is the cause when messages came but none showed it.
  virtual std::optional<THIDbuffer> AwaitState(const std::function<void()>& send,
                                               const std::function<void()>& ask, std::uint8_t code,
                                               const std::function<bool(const THIDbuffer&)>& wanted,
                                               std::string_view refusal) = 0;
  // Some frame since the link opened was dropped: none of its writes transferred.
  virtual bool FramesDropped() const = 0;
};

}  // namespace zek
