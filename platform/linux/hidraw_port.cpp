#include "platform/linux/hidraw_port.h"

#include <thread>

namespace zek::lnx {

class HidrawPort::OpenDevice {
 public:
  OpenDevice(decltype(HidapiCalls::close) close, hid_device* device)
      : close_(close), device_(device) {}
  ~OpenDevice() { close_(device_); }
  OpenDevice(const OpenDevice&) = delete;
  OpenDevice& operator=(const OpenDevice&) = delete;
  hid_device* Get() const { return device_; }

 private:
  decltype(HidapiCalls::close) const close_;
  hid_device* const device_;
};

void HidrawPort::Open(const std::string& path) {
  Close();
  if (calls_.open_path == nullptr || calls_.close == nullptr) return;
  hid_device* const device = calls_.open_path(path.c_str());
  if (device == nullptr) return;
  auto opened = std::make_shared<OpenDevice>(calls_.close, device);
  std::lock_guard lock(mutex_);
  device_ = std::move(opened);
}

void HidrawPort::Close() {
  std::shared_ptr<OpenDevice> closing;
  {
    std::lock_guard lock(mutex_);
    closing = std::move(device_);
  }
  // Outside the lock: the handle closes here unless a read or write still holds it.
}

bool HidrawPort::IsOpen() const {
  std::lock_guard lock(mutex_);
  return device_ != nullptr;
}

std::shared_ptr<HidrawPort::OpenDevice> HidrawPort::Acquire() const {
  std::lock_guard lock(mutex_);
  return device_;
}

bool HidrawPort::Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit) {
  const std::shared_ptr<OpenDevice> device = Acquire();
  if (!device || length < 2 || length > kReportSize) return false;
  // hidraw hands over the data bytes alone: they go after the report ID byte.
  const int read = calls_.read_timeout(device->Get(), report.data() + 1, length - 1,
                                       static_cast<int>(limit.count()));
  if (read > 0) return true;
  if (read < 0) std::this_thread::sleep_for(limit);
  return false;
}

std::int32_t HidrawPort::Write(const THIDreport& report, std::chrono::milliseconds) {
  const std::shared_ptr<OpenDevice> device = Acquire();
  if (!device) return kWriteClosed;
  const int written = calls_.write(device->Get(), report.data(), report.size());
  return written < 0 ? kWriteFailed : written;
}

bool HidrawPort::GetInputReport(const THIDreport& report) {
  const std::shared_ptr<OpenDevice> device = Acquire();
  if (!device || calls_.get_input_report == nullptr) return false;
  THIDreport copy = report;
  return calls_.get_input_report(device->Get(), copy.data(), copy.size()) >= 0;
}

HidPortFactory HidrawPortFactory(HidapiCalls calls) {
  return [calls]() -> std::shared_ptr<HidPort> { return std::make_shared<HidrawPort>(calls); };
}

}  // namespace zek::lnx
