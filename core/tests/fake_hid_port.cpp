#include "core/tests/fake_hid_port.h"

#include <algorithm>
#include <utility>

namespace zek::fakes {

void FakeDevice::PushReport(const THIDbuffer& data) {
  THIDreport report{};
  std::copy(data.begin(), data.end(), report.begin() + 1);
  {
    std::lock_guard lock(mutex_);
    unread_.push_back(report);
  }
  changed_.notify_all();
}

void FakeDevice::PushReports(const std::vector<THIDbuffer>& reports) {
  for (const THIDbuffer& data : reports) PushReport(data);
}

std::size_t FakeDevice::UnreadCount() const {
  std::lock_guard lock(mutex_);
  return unread_.size();
}

void FakeDevice::SetBlockingReads(bool blocking) {
  std::lock_guard lock(mutex_);
  blocking_reads_ = blocking;
}

void FakeDevice::SetOpenRefused(bool refused) {
  std::lock_guard lock(mutex_);
  open_refused_ = refused;
}

void FakeDevice::SetReadFailure(FakeReadFailure failure) {
  std::lock_guard lock(mutex_);
  read_failure_ = failure;
}

void FakeDevice::SetWriteResult(std::int32_t result) {
  std::lock_guard lock(mutex_);
  write_result_ = result;
}

std::vector<THIDreport> FakeDevice::Writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

std::vector<std::uint8_t> FakeDevice::WrittenCodes() const {
  std::lock_guard lock(mutex_);
  std::vector<std::uint8_t> codes;
  for (const THIDreport& w : writes_) codes.push_back(w[1]);
  return codes;
}

int FakeDevice::WriteAttempts() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(writes_.size());
}

std::vector<std::chrono::milliseconds> FakeDevice::WriteLimits() const {
  std::lock_guard lock(mutex_);
  return write_limits_;
}

void FakeDevice::ClearWrites() {
  std::lock_guard lock(mutex_);
  writes_.clear();
  write_limits_.clear();
}

std::vector<std::size_t> FakeDevice::ReadLengths() const {
  std::lock_guard lock(mutex_);
  return read_lengths_;
}

std::vector<std::chrono::milliseconds> FakeDevice::ReadLimits() const {
  std::lock_guard lock(mutex_);
  return read_limits_;
}

std::vector<THIDreport> FakeDevice::InputReportRequests() const {
  std::lock_guard lock(mutex_);
  return input_report_requests_;
}

int FakeDevice::Opens() const {
  std::lock_guard lock(mutex_);
  return opens_;
}

int FakeDevice::Closes() const {
  std::lock_guard lock(mutex_);
  return closes_;
}

int FakeDevice::PortsOpen() const {
  std::lock_guard lock(mutex_);
  return opens_ - closes_;
}

std::shared_ptr<FakeDevice> FakePortBus::Add(const std::string& path) {
  auto device = std::make_shared<FakeDevice>();
  std::lock_guard lock(mutex_);
  devices_[path] = device;
  return device;
}

void FakePortBus::Remove(const std::string& path) {
  std::lock_guard lock(mutex_);
  devices_.erase(path);
}

std::shared_ptr<FakeDevice> FakePortBus::Find(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = devices_.find(path);
  return found == devices_.end() ? nullptr : found->second;
}

HidPortFactory FakePortBus::Factory() {
  return [bus = shared_from_this()] { return std::make_shared<FakeHidPort>(bus); };
}

std::vector<std::string> FakePortBus::CloseLog() const {
  std::lock_guard lock(mutex_);
  return close_log_;
}

void FakePortBus::LogClose(const std::string& path) {
  std::lock_guard lock(mutex_);
  close_log_.push_back(path);
}

FakeHidPort::FakeHidPort(std::shared_ptr<FakePortBus> bus) : bus_(std::move(bus)) {}

FakeHidPort::~FakeHidPort() {
  Close();
}

std::shared_ptr<FakeDevice> FakeHidPort::Device() const {
  std::lock_guard lock(mutex_);
  return device_;
}

void FakeHidPort::Open(const std::string& path) {
  Close();
  std::shared_ptr<FakeDevice> device = bus_->Find(path);
  if (!device) return;
  {
    std::lock_guard device_lock(device->mutex_);
    if (device->open_refused_) return;
    ++device->opens_;
  }
  std::lock_guard lock(mutex_);
  device_ = std::move(device);
  path_ = path;
  open_.store(true);
}

void FakeHidPort::Close() {
  std::shared_ptr<FakeDevice> device;
  std::string path;
  {
    std::lock_guard lock(mutex_);
    if (!open_.exchange(false)) return;
    device = device_;
    path = path_;
  }
  {
    std::lock_guard device_lock(device->mutex_);
    ++device->closes_;
  }
  device->changed_.notify_all();  // a pending read ends early, as with a closed handle
  bus_->LogClose(path);
}

bool FakeHidPort::IsOpen() const {
  return open_.load();
}

bool FakeHidPort::Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit) {
  const std::shared_ptr<FakeDevice> device = Device();
  if (!device || !open_.load()) return false;
  std::unique_lock lock(device->mutex_);
  device->read_lengths_.push_back(length);
  device->read_limits_.push_back(limit);
  const auto ready = [&] { return !device->unread_.empty() || !open_.load(); };
  gone_ = device->read_failure_ == FakeReadFailure::kDeviceGone && device->unread_.empty();
  if (device->read_failure_ != FakeReadFailure::kNone && device->unread_.empty()) return false;
  if (device->blocking_reads_) {
    device->changed_.wait_for(lock, limit, ready);
  }
  if (!open_.load() || device->unread_.empty()) return false;
  const THIDreport next = device->unread_.front();
  device->unread_.pop_front();
  std::copy_n(next.begin(), std::min(length, next.size()), report.begin());
  return true;
}

std::int32_t FakeHidPort::Write(const THIDreport& report, std::chrono::milliseconds limit) {
  const std::shared_ptr<FakeDevice> device = Device();
  if (!device || !open_.load()) return kWriteClosed;
  std::lock_guard lock(device->mutex_);
  device->writes_.push_back(report);
  device->write_limits_.push_back(limit);
  return device->write_result_;
}

bool FakeHidPort::GetInputReport(const THIDreport& report) {
  const std::shared_ptr<FakeDevice> device = Device();
  if (!device || !open_.load()) return false;
  std::lock_guard lock(device->mutex_);
  device->input_report_requests_.push_back(report);
  return true;
}

}  // namespace zek::fakes
