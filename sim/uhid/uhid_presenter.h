// One simulated device presented to the kernel through /dev/uhid: plugging it
// creates a HID device (UHID_CREATE2), output reports the kernel hands over go to
// the simulated device as frames, and its messages go back as input reports
// (UHID_INPUT2). Unplugging destroys the kernel's device (UHID_DESTROY).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "sim/sim_device.h"
#include "sim/sim_hid_api.h"
#include "sim/uhid/log_writer.h"
#include "sim/uhid/uhid_event.h"

namespace zek::sim::uhid {

class UhidPresenter {
 public:
  // The device is plugged into `bus` (a private one) while presented.
  UhidPresenter(std::shared_ptr<SimDevice> device, SimBus& bus, LogWriter& log);
  ~UhidPresenter();
  UhidPresenter(const UhidPresenter&) = delete;
  UhidPresenter& operator=(const UhidPresenter&) = delete;

  // False (with the reason logged) when /dev/uhid refuses; no effect when plugged.
  bool Plug();
  // No effect when not plugged.
  void Unplug();
  bool IsPlugged() const { return fd_ >= 0; }
  const std::string& Serial() const { return device_->Identity().serialNumber; }

 private:
  void KernelLoop();  // events from the kernel
  void DeviceLoop();  // the device's messages to the kernel
  void HandleOutput(const UhidReceived& event);
  bool Send(const UhidEvent& event);

  const std::shared_ptr<SimDevice> device_;
  SimBus& bus_;
  LogWriter& log_;
  int fd_ = -1;
  std::shared_ptr<SimConnection> connection_;
  std::mutex writeMutex_;
  std::atomic<bool> stop_{false};
  std::thread kernelThread_;
  std::thread deviceThread_;
};

}  // namespace zek::sim::uhid
