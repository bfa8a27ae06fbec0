// HidPort over a hidraw node through hidapi. Reads and writes carry the same bytes
// as on Windows: the 61-byte output report goes out whole, report ID 0 first
// (hidraw drops a leading 0 for a device without numbered reports), and a read
// returns the 60 data bytes, which land after the report ID byte.
//
// The device handle is shared between the port and any read or write in progress,
// so Close from the UI thread never frees it under the reader: the last user
// closes it, at most one read limit later.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/hid_port.h"
#include "platform/linux/hidapi_calls.h"

namespace zek::lnx {

class HidrawPort final : public HidPort {
 public:
  explicit HidrawPort(HidapiCalls calls) : calls_(calls) {}
  ~HidrawPort() override { Close(); }
  HidrawPort(const HidrawPort&) = delete;
  HidrawPort& operator=(const HidrawPort&) = delete;

  void Open(const std::string& path) override;
  void Close() override;
  bool IsOpen() const override;
  // A read that fails (the device is gone) takes the whole limit, as one that timed
  // out does, so that a reader never spins on a dead node.
  bool Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit) override;
  // hidraw writes block in the kernel, which bounds them itself; limit is not used.
  std::int32_t Write(const THIDreport& report, std::chrono::milliseconds limit) override;
  bool GetInputReport(const THIDreport& report) override;

 private:
  class OpenDevice;
  std::shared_ptr<OpenDevice> Acquire() const;

  const HidapiCalls calls_;
  mutable std::mutex mutex_;
  std::shared_ptr<OpenDevice> device_;  // nullptr while closed
};

HidPortFactory HidrawPortFactory(HidapiCalls calls);

}  // namespace zek::lnx
