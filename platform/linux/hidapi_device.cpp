#include "platform/linux/hidapi_device.h"

#include <algorithm>

#include "core/hid_port.h"

namespace zek::lnx {
namespace {

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

HidapiDevice::HidapiDevice(const HidapiCalls& calls, hid_device* device)
    : calls_(calls), device_(device) {
  // Started here, not by the first write: starting a thread would eat that write's limit.
  try {
    writer_ = std::thread(&HidapiDevice::WriteLoop, this);
  } catch (...) {
    calls_.close(device_);
    throw;
  }
}

HidapiDevice::~HidapiDevice() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
  calls_.close(device_);
}

bool HidapiDevice::EnterForCall(std::unique_lock<std::mutex>& lock, Deadline deadline) {
  // A queued write goes first: the reader comes back every slice, a writer once.
  if (!changed_.wait_until(lock, deadline, [this] { return !busy_ && slot_ != Slot::kQueued; })) {
    return false;
  }
  busy_ = true;
  return true;
}

void HidapiDevice::Leave() {
  {
    std::lock_guard lock(mutex_);
    busy_ = false;
  }
  changed_.notify_all();
}

int HidapiDevice::Read(unsigned char* data, std::size_t length, std::chrono::milliseconds limit) {
  const Deadline deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (!EnterForCall(lock, deadline)) return 0;
    }
    // The gate is held for this one call: hidapi's error text is not ours to share.
    const int slice = std::min(static_cast<int>(kReadSlice.count()), MillisecondsUntil(deadline));
    const int read = calls_.read_timeout(device_, data, length, slice);
    Leave();
    if (read != 0 || std::chrono::steady_clock::now() >= deadline) return read;
  }
}

std::int32_t HidapiDevice::Write(const THIDreport& report, std::chrono::milliseconds limit) {
  const Deadline deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock lock(mutex_);
  // An earlier write still in the kernel holds the slot; it may end within our limit.
  if (!changed_.wait_until(lock, deadline, [this] { return slot_ == Slot::kFree; })) {
    return kWriteTimedOut;
  }
  queued_ = report;
  slot_ = Slot::kQueued;
  changed_.notify_all();
  if (changed_.wait_until(lock, deadline, [this] { return slot_ == Slot::kDone; })) {
    slot_ = Slot::kFree;
    changed_.notify_all();
    return result_;
  }
  if (slot_ == Slot::kQueued) {
    slot_ = Slot::kFree;  // withdrawn before it started: nothing was sent
  } else {
    slot_ = Slot::kWritingAbandoned;  // the writer frees the slot when the kernel lets go
  }
  changed_.notify_all();
  return kWriteTimedOut;
}

void HidapiDevice::WriteLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Idle until a write is queued and no other call holds the device, or the end.
    changed_.wait(lock, [this] { return stopping_ || (slot_ == Slot::kQueued && !busy_); });
    if (stopping_) return;
    busy_ = true;
    slot_ = Slot::kWriting;
    const THIDreport report = queued_;
    lock.unlock();
    // The gate is held for this one call: hidapi's error text is not ours to share.
    const int written = calls_.write(device_, report.data(), report.size());
    lock.lock();
    busy_ = false;
    if (slot_ == Slot::kWritingAbandoned) {
      slot_ = Slot::kFree;
    } else {
      result_ = written < 0 ? kWriteFailed : written;
      slot_ = Slot::kDone;
    }
    changed_.notify_all();
  }
}

bool HidapiDevice::GetInputReport(const THIDreport& report, std::chrono::milliseconds limit) {
  if (calls_.get_input_report == nullptr) return false;
  {
    std::unique_lock lock(mutex_);
    if (!EnterForCall(lock, std::chrono::steady_clock::now() + limit)) return false;
  }
  THIDreport copy = report;
  // The gate is held for this one call: hidapi's error text is not ours to share.
  const int result = calls_.get_input_report(device_, copy.data(), copy.size());
  Leave();
  return result >= 0;
}

}  // namespace zek::lnx
