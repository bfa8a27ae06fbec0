#include "platform/linux/hidapi_device.h"

#include <algorithm>
#include <memory>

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
    : state_(std::make_shared<State>(calls, device)) {
  // Started here, not by the first write: starting a thread would eat that write's limit.
  try {
    writer_ = std::thread(&HidapiDevice::WriteLoop, state_);
  } catch (...) {
    calls.close(device);
    throw;
  }
}

HidapiDevice::~HidapiDevice() {
  bool held = false;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    // Only the writer can be in a call now: nobody else holds the device any more.
    held = state_->busy;
    state_->closeOnWriter = held;
  }
  state_->changed.notify_all();
  if (held) {
    writer_.detach();  // it closes the handle when the kernel lets go of the write
    return;
  }
  writer_.join();
  state_->calls.close(state_->device);
}

bool HidapiDevice::EnterForCall(std::unique_lock<std::mutex>& lock, Deadline deadline) {
  State& s = *state_;
  // A queued write goes first: the reader comes back every slice, a writer once.
  if (!s.changed.wait_until(lock, deadline, [&s] { return !s.busy && s.slot != Slot::kQueued; })) {
    return false;
  }
  s.busy = true;
  return true;
}

void HidapiDevice::Leave() {
  {
    std::lock_guard lock(state_->mutex);
    state_->busy = false;
  }
  state_->changed.notify_all();
}

int HidapiDevice::Read(unsigned char* data, std::size_t length, std::chrono::milliseconds limit) {
  const Deadline deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    {
      std::unique_lock lock(state_->mutex);
      if (!EnterForCall(lock, deadline)) return 0;
    }
    // The gate is held for this one call: hidapi's error text is not ours to share.
    const int slice = std::min(static_cast<int>(kReadSlice.count()), MillisecondsUntil(deadline));
    const int read = state_->calls.read_timeout(state_->device, data, length, slice);
    Leave();
    if (read != 0 || std::chrono::steady_clock::now() >= deadline) return read;
  }
}

std::int32_t HidapiDevice::Write(const THIDreport& report, std::chrono::milliseconds limit) {
  const Deadline deadline = std::chrono::steady_clock::now() + limit;
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  // An earlier write still in the kernel holds the slot; it may end within our limit.
  if (!s.changed.wait_until(lock, deadline, [&s] { return s.slot == Slot::kFree; })) {
    return kWriteTimedOut;
  }
  s.queued = report;
  s.slot = Slot::kQueued;
  s.changed.notify_all();
  if (s.changed.wait_until(lock, deadline, [&s] { return s.slot == Slot::kDone; })) {
    s.slot = Slot::kFree;
    s.changed.notify_all();
    return s.result;
  }
  if (s.slot == Slot::kQueued) {
    s.slot = Slot::kFree;  // withdrawn before it started: nothing was sent
  } else {
    s.slot = Slot::kWritingAbandoned;  // the writer frees the slot when the kernel lets go
  }
  s.changed.notify_all();
  return kWriteTimedOut;
}

void HidapiDevice::WriteLoop(const std::shared_ptr<State>& state) {
  State& s = *state;
  std::unique_lock lock(s.mutex);
  for (;;) {
    // Idle until a write is queued and no other call holds the device, or the end.
    s.changed.wait(lock, [&s] { return s.stopping || (s.slot == Slot::kQueued && !s.busy); });
    if (s.stopping) return;
    s.busy = true;
    s.slot = Slot::kWriting;
    const THIDreport report = s.queued;
    lock.unlock();
    // The gate is held for this one call: hidapi's error text is not ours to share.
    const int written = s.calls.write(s.device, report.data(), report.size());
    lock.lock();
    s.busy = false;
    if (s.closeOnWriter) {
      lock.unlock();
      s.calls.close(s.device);  // the device was closed while the kernel held this write
      return;
    }
    if (s.slot == Slot::kWritingAbandoned) {
      s.slot = Slot::kFree;
    } else {
      s.result = written < 0 ? kWriteFailed : written;
      s.slot = Slot::kDone;
    }
    s.changed.notify_all();
  }
}

bool HidapiDevice::GetInputReport(const THIDreport& report, std::chrono::milliseconds limit) {
  if (state_->calls.get_input_report == nullptr) return false;
  {
    std::unique_lock lock(state_->mutex);
    if (!EnterForCall(lock, std::chrono::steady_clock::now() + limit)) return false;
  }
  THIDreport copy = report;
  // The gate is held for this one call: hidapi's error text is not ours to share.
  const int result = state_->calls.get_input_report(state_->device, copy.data(), copy.size());
  Leave();
  return result >= 0;
}

}  // namespace zek::lnx
