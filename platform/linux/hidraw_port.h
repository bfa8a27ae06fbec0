// HidPort over a hidraw node through hidapi. Reads and writes carry the same bytes
// as on Windows: the 61-byte output report goes out whole, report ID 0 first
// (hidraw drops a leading 0 for a device without numbered reports), and a read
// returns the 60 data bytes, which land after the report ID byte.
//
// The device (HidapiDevice: one hidapi call at a time, writes within their limit)
// is shared between the port and any read or write in progress, so Close from the
// UI thread never frees it under the reader: the last user closes it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "core/hid_port.h"
#include "platform/linux/hidapi_calls.h"
#include "platform/linux/hidapi_device.h"

namespace zek::lnx {

// Whether the node at path still exists; a read failing on a node that is gone is
// an unplug, not a passing error.
using NodePresentProbe = bool (*)(const char* path);
bool SystemNodePresent(const char* path);

class HidrawPort final : public HidPort {
 public:
  explicit HidrawPort(HidapiCalls calls, NodePresentProbe node_present = SystemNodePresent)
      : calls_(calls), node_present_(node_present) {}
  ~HidrawPort() override { Close(); }
  HidrawPort(const HidrawPort&) = delete;
  HidrawPort& operator=(const HidrawPort&) = delete;

  void Open(const std::string& path) override;
  void Close() override;
  bool IsOpen() const override;
  // A read that fails (the device is gone) takes the whole limit, as one that timed
  // out does, so that a reader never spins on a dead node.
  bool Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit) override;
  // Returns within limit even when the device never takes the report.
  std::int32_t Write(const THIDreport& report, std::chrono::milliseconds limit) override;
  bool GetInputReport(const THIDreport& report) override;
  bool DeviceGone() const override { return gone_.load(std::memory_order_acquire); }

 private:
  struct Opened {
    std::shared_ptr<HidapiDevice> device;
    std::string path;
  };
  Opened Acquire() const;

  const HidapiCalls calls_;
  const NodePresentProbe node_present_;
  mutable std::mutex mutex_;
  Opened opened_;  // device nullptr while closed
  std::atomic<bool> gone_{false};
};

HidPortFactory HidrawPortFactory(HidapiCalls calls);

}  // namespace zek::lnx
