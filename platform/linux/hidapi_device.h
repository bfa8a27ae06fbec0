// One open hidapi device, as the hidraw port uses it from two threads at once (the
// reader, and whoever writes).
//
// The hidraw backend of the hidapi in Debian replaces a handle's last-error text in
// every call without a lock: two calls at once on one handle free the same text
// twice once an error has set it (an unplug). So every call on the handle passes
// one gate, held for one call only. A read holds it in short slices, so that a
// write waits at most one slice for it; a waiting write goes before the next slice.
//
// hidraw blocks a write in the kernel until the USB transfer ends or the kernel's
// own timeout (seconds) runs out, and its poll always reports the node writable, so
// neither poll nor O_NONBLOCK bounds a write. Writes therefore run on the device's
// own writer thread, and the caller waits at most its limit: a write still in the
// kernel at the deadline is left to finish there, and is the one write outstanding
// (the next caller waits for it within its own limit).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/linux/hidapi_calls.h"
#include "protocol/hid_report.h"

namespace zek::lnx {

// The longest single hidapi read: a write waits at most this long for the reader.
inline constexpr std::chrono::milliseconds kReadSlice{2};

class HidapiDevice {
 public:
  // Takes ownership of device, which calls opened, and starts the writer thread;
  // closes device and throws std::system_error when no thread can be started.
  HidapiDevice(const HidapiCalls& calls, hid_device* device);
  // Ends the writer thread, after the write the kernel still holds if there is one
  // (bounded by the kernel's USB timeout), then closes the handle.
  ~HidapiDevice();
  HidapiDevice(const HidapiDevice&) = delete;
  HidapiDevice& operator=(const HidapiDevice&) = delete;

  // hid_read_timeout within limit: bytes read, 0 when nothing came in time, -1 on
  // failure.
  int Read(unsigned char* data, std::size_t length, std::chrono::milliseconds limit);
  // The whole report, waiting at most limit: the bytes written, kWriteFailed, or
  // kWriteTimedOut (never sent, or still in the kernel at the deadline).
  std::int32_t Write(const THIDreport& report, std::chrono::milliseconds limit);
  // hid_get_input_report on a copy, once the gate is free within limit.
  bool GetInputReport(const THIDreport& report, std::chrono::milliseconds limit);

 private:
  using Deadline = std::chrono::steady_clock::time_point;
  // The one write slot: a caller queues a report, the writer thread writes it.
  enum class Slot { kFree, kQueued, kWriting, kWritingAbandoned, kDone };

  // Waits (until deadline) for the gate to be free and no write to be queued, and
  // takes it; false when the deadline passed first.
  bool EnterForCall(std::unique_lock<std::mutex>& lock, Deadline deadline);
  void Leave();
  void WriteLoop();

  const HidapiCalls calls_;
  hid_device* const device_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;  // a hidapi call is in progress on device_
  bool stopping_ = false;
  Slot slot_ = Slot::kFree;
  THIDreport queued_{};
  std::int32_t result_ = 0;
  std::thread writer_;
};

}  // namespace zek::lnx
