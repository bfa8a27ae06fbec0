// One simulated device presented to the kernel through /dev/uhid: plugging it
// creates a HID device (UHID_CREATE2), output reports the kernel hands over go to
// the simulated device as frames, and its messages go back as input reports
// (UHID_INPUT2). Unplugging destroys the kernel's device (UHID_DESTROY).
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
  SimDevice& Device() const { return *device_; }

 private:
  void KernelLoop();  // events from the kernel
  void FrameLoop();   // output reports, handed over by KernelLoop, to the device
  void DeviceLoop();  // the device's messages to the kernel
  void HandleOutput(const std::vector<std::uint8_t>& report);
  bool Send(const UhidEvent& event);

  const std::shared_ptr<SimDevice> device_;
  SimBus& bus_;
  LogWriter& log_;
  int fd_ = -1;
  std::shared_ptr<SimConnection> connection_;
  std::mutex writeMutex_;
  std::atomic<bool> stop_{false};
  std::thread kernelThread_;
  std::thread frameThread_;
  std::thread deviceThread_;
  // The kernel keeps few events for a reader and drops output reports beyond them
  // (a real device would hold the host back instead), so KernelLoop only reads and
  // queues them here, and FrameLoop does the slow part: logging and the device.
  std::mutex outputMutex_;
  std::condition_variable outputReady_;
  std::deque<std::vector<std::uint8_t>> outputs_;
};

}  // namespace zek::sim::uhid
