// One device as the session drives it: its queue and thread (DeviceQueue), the
// path its reports take (a ReportChannel on the device's writer), and what its
// input holds per slot, which lasts from one request to the next (a touch
// contact put down by input.touch stays down until lifted).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tools/input_ops.h"
#include "tools/serve/device_queue.h"
#include "tools/serve/serve_engine.h"

namespace zek::serve {

// The device's entry for a request, or its per-device error: waits for a device
// still being admitted.
struct Admitted {
  std::optional<DeviceView> view;
  Json error;  // when view is empty
};
Admitted AwaitAdmitted(const ServeEngine& engine, const std::string& serial);

// Result entries.
Json OkEntry();
Json ErrorEntry(int code);

class LaneChannel final : public ReportChannel {
 public:
  // For one request: where its reports go and what may cancel it.
  void Begin(const DeviceView& view, ReportLog& log, std::int32_t slot,
             std::shared_ptr<RequestControl> control);
  Outcome Send(std::span<const std::uint8_t> report) override;
  void SendFinal(std::span<const std::uint8_t> report) override;
  bool Pause(std::chrono::milliseconds span) override;
  bool Cancelled() override;

  // The request was cancelled at a boundary (a type between characters, a gesture
  // between reports).
  bool StoppedByCancel() const { return stoppedByCancel_; }

 private:
  bool Write(std::span<const std::uint8_t> report);

  std::shared_ptr<TDevPara> handle_;
  std::string path_;
  ReportLog* log_ = nullptr;
  std::int32_t slot_ = -1;
  int droppedBefore_ = 0;
  std::shared_ptr<RequestControl> control_;
  bool stoppedByCancel_ = false;
};

class DeviceLane {
 public:
  DeviceLane(ServeEngine& engine, std::string serial)
      : engine_(engine), serial_(std::move(serial)) {}

  DeviceQueue& Queue() { return queue_; }
  const std::string& Serial() const { return serial_; }

  // On the lane's thread: runs op with the slot's input state and gives the
  // device's result entry.
  Json RunInput(std::int32_t slot, const std::shared_ptr<RequestControl>& control,
                const std::function<void(InputOps&)>& op);
  // On the lane's thread: releases what every slot's input state holds; false when
  // a release could not be written.
  bool ReleaseAll();

 private:
  ServeEngine& engine_;
  const std::string serial_;
  LaneChannel channel_;
  std::map<std::int32_t, std::unique_ptr<InputOps>> ops_;
  std::optional<DeviceView> last_;  // where the last request went
  DeviceQueue queue_;               // last: its thread ends before the rest goes
};

}  // namespace zek::serve
