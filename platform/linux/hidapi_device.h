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
// (the next caller waits for it within its own limit). Closing does not wait for
// it either: the writer thread closes the handle once the kernel lets go.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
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
  // Ends the writer thread and closes the handle; while the kernel still holds a
  // write, returns at once and leaves both to the writer thread, which ends and
  // closes when that write returns (after the kernel's USB timeout at the latest).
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

  // What the writer thread shares with the device: it outlives the device while
  // the kernel holds a write.
  struct State {
    State(const HidapiCalls& c, hid_device* d) : calls(c), device(d) {}
    const HidapiCalls calls;
    hid_device* const device;
    std::mutex mutex;
    std::condition_variable changed;
    bool busy = false;  // a hidapi call is in progress on device
    bool stopping = false;
    bool closeOnWriter = false;  // the device is gone: the writer closes the handle
    Slot slot = Slot::kFree;
    THIDreport queued{};
    std::int32_t result = 0;
  };

  // Waits (until deadline) for the gate to be free and no write to be queued, and
  // takes it; false when the deadline passed first.
  bool EnterForCall(std::unique_lock<std::mutex>& lock, Deadline deadline);
  void Leave();
  static void WriteLoop(const std::shared_ptr<State>& state);

  const std::shared_ptr<State> state_;
  std::thread writer_;
};

}  // namespace zek::lnx
