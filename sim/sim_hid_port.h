// HidPort on a simulated device: opening a path connects to the device plugged in
// under it on a SimBus.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "core/hid_port.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_api.h"

namespace zek::sim {

class SimHidPort final : public HidPort {
 public:
  explicit SimHidPort(SimBus& bus = TheSimBus()) : bus_(bus) {}
  ~SimHidPort() override { Close(); }

  void Open(const std::string& path) override;
  void Close() override;
  bool IsOpen() const override;
  bool Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit) override;
  std::int32_t Write(const THIDreport& report, std::chrono::milliseconds limit) override;
  bool GetInputReport(const THIDreport& report) override;
  // A read failed on a device pulled off the bus.
  bool DeviceGone() const override { return gone_.load(std::memory_order_acquire); }

 private:
  struct Link {
    std::shared_ptr<SimDevice> device;
    std::shared_ptr<SimConnection> connection;
  };
  // A copy, so that a Read or Write in progress keeps its connection alive while
  // another thread closes the port.
  Link CurrentLink() const;

  SimBus& bus_;
  mutable std::mutex mutex_;
  Link link_;
  std::atomic<bool> gone_{false};
};

HidPortFactory MakeSimHidPortFactory(SimBus& bus = TheSimBus());

}  // namespace zek::sim
