#include "platform/linux/hidraw_port.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace zek::lnx {

bool SystemNodePresent(const char* path) {
  return ::access(path, F_OK) == 0 || errno != ENOENT;
}

void HidrawPort::Open(const std::string& path) {
  Close();
  if (calls_.open_path == nullptr || calls_.close == nullptr) return;
  hid_device* device = nullptr;
  {
    const std::unique_lock process_state = LockHidapiProcessState();
    device = calls_.open_path(path.c_str());
  }
  if (device == nullptr) return;
  std::shared_ptr<HidapiDevice> opened;
  try {
    opened = std::make_shared<HidapiDevice>(calls_, device);
  } catch (const std::system_error&) {
    return;  // no writer thread: the device is closed again and the port stays closed
  }
  std::lock_guard lock(mutex_);
  opened_ = Opened{std::move(opened), path};
  gone_.store(false, std::memory_order_release);
}

void HidrawPort::Close() {
  Opened closing;
  {
    std::lock_guard lock(mutex_);
    closing = std::move(opened_);
    opened_ = {};
  }
  // Outside the lock: the device closes here unless a read or write still holds it.
}

bool HidrawPort::IsOpen() const {
  std::lock_guard lock(mutex_);
  return opened_.device != nullptr;
}

HidrawPort::Opened HidrawPort::Acquire() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

bool HidrawPort::Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit) {
  const Opened opened = Acquire();
  if (!opened.device || length < 2 || length > kReportSize) return false;
  // hidraw hands over the data bytes alone: they go after the report ID byte.
  const int read = opened.device->Read(report.data() + 1, length - 1, limit);
  gone_.store(read < 0 && !node_present_(opened.path.c_str()), std::memory_order_release);
  if (read > 0) return true;
  if (read < 0) std::this_thread::sleep_for(limit);
  return false;
}

std::int32_t HidrawPort::Write(const THIDreport& report, std::chrono::milliseconds limit) {
  const Opened opened = Acquire();
  if (!opened.device) return kWriteClosed;
  return opened.device->Write(report, limit);
}

bool HidrawPort::GetInputReport(const THIDreport& report) {
  const Opened opened = Acquire();
  return opened.device && opened.device->GetInputReport(report, kIoWaitLimit);
}

HidPortFactory HidrawPortFactory(HidapiCalls calls) {
  return [calls]() -> std::shared_ptr<HidPort> { return std::make_shared<HidrawPort>(calls); };
}

}  // namespace zek::lnx
