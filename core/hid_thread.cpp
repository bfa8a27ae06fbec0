#include "core/hid_thread.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace zek {
namespace {

// A mutex and a condition variable, not an atomic wait: MinGW's libstdc++ 12 has no
// futex, and its atomic wait reads the value before taking its lock while notify
// does not take that lock at all, so a reader ending in between is never seen.
struct LiveThreads {
  std::mutex mutex;
  std::condition_variable none_live;
  int count = 0;
};

// Never destroyed: a detached reader may end after static destruction has begun.
LiveThreads& Live() {
  static LiveThreads* const live = new LiveThreads;
  return *live;
}

void ThreadStarted() {
  std::lock_guard lock(Live().mutex);
  ++Live().count;
}

void ThreadEnded() {
  LiveThreads& live = Live();
  std::lock_guard lock(live.mutex);
  if (--live.count == 0) live.none_live.notify_all();
}

// Sendstring and Send report a write that did not complete as 0 bytes written.
std::int32_t BytesOrZero(std::int32_t result) {
  return (result == kWriteTimedOut || result == kWriteAbandoned) ? 0 : result;
}

}  // namespace

std::shared_ptr<THIDthread> THIDthread::Create(std::shared_ptr<HidPort> port,
                                               std::shared_ptr<Clock> clock,
                                               ThreadPriorityHook raise_priority) {
  std::shared_ptr<THIDthread> thread(
      new THIDthread(std::move(port), std::move(clock), std::move(raise_priority)));
  ThreadStarted();
  try {
    std::thread(&THIDthread::Run, thread).detach();
  } catch (...) {
    ThreadEnded();
    throw;
  }
  return thread;
}

THIDthread::THIDthread(std::shared_ptr<HidPort> port, std::shared_ptr<Clock> clock,
                       ThreadPriorityHook raise_priority)
    : port_(std::move(port)),
      clock_(std::move(clock)),
      raise_priority_(std::move(raise_priority)),
      FActiveDevice(std::make_shared<const THIDdeviceInfo>()) {}

THIDthread::~THIDthread() {
  port_->Close();
}

// The body owns one reference; whoever drops the last one frees the object. The
// count falls only after that, so a test that sees 0 sees every reader freed.
void THIDthread::Run(std::shared_ptr<THIDthread> self) {
  try {
    if (self->raise_priority_) self->raise_priority_();
    self->Execute();
  } catch (...) {
    // Nothing may leave a thread body; the reader simply ends.
  }
  self.reset();
  ThreadEnded();
}

void THIDthread::Execute() {
  int gone_reads = 0;  // failed reads in a row that found the device gone
  while (!terminated_.load(std::memory_order_acquire)) {
    if (!port_->IsOpen()) {
      gone_reads = 0;
      clock_->SleepFor(kReaderSleepClosed);
      continue;
    }
    std::shared_ptr<const THIDdeviceInfo> device;
    std::shared_ptr<const THIDcallBack> callback;
    {
      std::lock_guard lock(wiring_mutex_);
      device = FActiveDevice;
      callback = HIDcallback;
    }
    if (!callback || !*callback) {
      clock_->SleepFor(kReaderSleepNoCallback);
      continue;
    }
    THIDbuffer data{};
    if (ReadReport(data, std::min<std::size_t>(device->BufferSize, kMaxReadLength))) {
      gone_reads = 0;
      (*callback)(*device, data);
    } else {
      CountFailedRead(gone_reads);
      clock_->SleepFor(kReaderSleepAfterEmptyRead);
    }
  }
  HIDCloseDevice();
}

bool THIDthread::ReadReport(THIDbuffer& destination, std::size_t length) {
  if (!port_->IsOpen()) return false;
  THIDreport report{};
  if (!port_->Read(report, length, kIoWaitLimit)) return false;
  std::copy(report.begin() + 1, report.end(), destination.begin());
  return true;
}

// Conservative: only the port's word that the device is gone counts, and only an
// unbroken run of it; a time-out or a passing error starts the count again.
void THIDthread::CountFailedRead(int& gone_reads) {
  if (!port_->DeviceGone()) {
    gone_reads = 0;
    return;
  }
  if (++gone_reads != kDeviceGoneReads || Terminated()) return;
  std::shared_ptr<const DeviceGoneHandler> handler;
  {
    std::lock_guard lock(wiring_mutex_);
    handler = device_gone_;
  }
  if (handler && *handler) (*handler)();
}

void THIDthread::Terminate() {
  terminated_.store(true, std::memory_order_release);
}

bool THIDthread::Terminated() const {
  return terminated_.load(std::memory_order_acquire);
}

THIDdeviceInfo THIDthread::ActiveDevice() const {
  std::lock_guard lock(wiring_mutex_);
  return *FActiveDevice;
}

void THIDthread::SetActiveDevice(THIDdeviceInfo device) {
  HIDCloseDevice();
  auto record = std::make_shared<const THIDdeviceInfo>(std::move(device));
  std::lock_guard lock(wiring_mutex_);
  FActiveDevice = std::move(record);
}

void THIDthread::SetHIDcallback(THIDcallBack callback) {
  std::shared_ptr<const THIDcallBack> wired;
  if (callback) wired = std::make_shared<const THIDcallBack>(std::move(callback));
  std::lock_guard lock(wiring_mutex_);
  HIDcallback = std::move(wired);
}

void THIDthread::SetDeviceGoneHandler(DeviceGoneHandler handler) {
  std::shared_ptr<const DeviceGoneHandler> wired;
  if (handler) wired = std::make_shared<const DeviceGoneHandler>(std::move(handler));
  std::lock_guard lock(wiring_mutex_);
  device_gone_ = std::move(wired);
}

void THIDthread::HIDOpenDevice() {
  HIDCloseDevice();
  port_->Open(ActiveDevice().SymLink);
}

void THIDthread::HIDCloseDevice() {
  port_->Close();
}

bool THIDthread::IsOpen() const {
  return port_->IsOpen();
}

bool THIDthread::DeviceGone() const {
  return port_->DeviceGone();
}

std::int32_t THIDthread::WriteIfOpen(const THIDreport& report) {
  if (!port_->IsOpen()) return kWriteClosed;
  return port_->Write(report, kIoWaitLimit);
}

std::int32_t THIDthread::SendReport(const THIDreport& report) {
  const THIDreport copy = report;
  return WriteIfOpen(copy);
}

std::int32_t THIDthread::Sendstring(std::uint8_t id, std::u16string_view data) {
  THIDreport report{};
  report[0] = id;
  const std::size_t units = std::min(data.size(), kReportDataSize);
  for (std::size_t i = 0; i < units; ++i) report[1 + i] = static_cast<std::uint8_t>(data[i]);
  return BytesOrZero(WriteIfOpen(report));
}

std::int32_t THIDthread::Send(std::uint8_t id, const THIDbuffer& data, std::size_t size) {
  THIDreport report{};
  report[0] = id;
  const std::size_t count = std::min(size, kReportDataSize);
  std::copy_n(data.begin(), count, report.begin() + 1);
  return BytesOrZero(WriteIfOpen(report));
}

bool THIDthread::Request(const THIDreport& data) {
  if (!port_->IsOpen()) return false;
  const THIDreport copy = data;
  return port_->GetInputReport(copy);
}

int THIDthread::LiveCount() {
  std::lock_guard lock(Live().mutex);
  return Live().count;
}

bool THIDthread::WaitUntilNoneLive(std::chrono::milliseconds patience) {
  LiveThreads& live = Live();
  std::unique_lock lock(live.mutex);
  return live.none_live.wait_for(lock, patience, [&] { return live.count == 0; });
}

}  // namespace zek
