// A DeviceLink on the session's shared engine, for one request on one device's
// lane: questions go out through the device's copy of its entry and answers are
// found in the engine's log. Why an answer did not come is kept as the
// request's per-device error.
#pragma once

#include "tools/device_link.h"
#include "tools/serve/serve_engine.h"

namespace zek::serve {

class LaneLink final : public DeviceLink {
 public:
  LaneLink(ServeEngine& engine, DeviceView view);

  TDevPara* Device() const override { return view_.handle.get(); }
  std::optional<THIDbuffer> Ask(const std::function<void()>& send, std::uint8_t code) override;
  std::optional<THIDbuffer> AwaitState(const std::function<void()>& send,
                                       const std::function<void()>& ask, std::uint8_t code,
                                       const std::function<bool(const THIDbuffer&)>& wanted,
                                       std::string_view refusal) override;
  bool FramesDropped() const override;

  const std::string& Serial() const { return view_.serial; }
  // The code of the last failure: device gone or timeout.
  int ErrorCode() const { return error_; }

 private:
  bool Gone() const;
  void Fail();

  ServeEngine& engine_;
  const DeviceView view_;
  const int droppedBefore_;
  int error_ = kTimeout;
};

}  // namespace zek::serve
