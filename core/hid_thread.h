// One device's reader thread and the report I/O on its port.
//
// The thread starts running at creation and idles until it has both an open port
// and a callback; then it reads report after report and hands each to the
// callback on its own thread. Writes (SendReport …) run on the caller's thread on
// the same port. Stopping only asks: the body ends at its next check of the flag
// and the object frees itself once neither the body nor its entry holds it. Nobody
// ever waits for a reader.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/clock.h"
#include "core/hid_device_info.h"
#include "core/hid_port.h"
#include "protocol/hid_report.h"

namespace zek {

// Receives every report read: the reader's copy of its device record and the 60
// data bytes (the report ID is not passed). Both live only for the call; the
// callback copies what it keeps. Runs on the reader thread.
using THIDcallBack = std::function<void(const THIDdeviceInfo& dev, const THIDbuffer& data)>;

// Raises the calling thread to time-critical priority; empty or a no-op in tests.
using ThreadPriorityHook = std::function<void()>;

// Asks for a reconciliation as a device-change notice would; runs on the reader
// thread, so it only asks (posts), never reconciles there.
using DeviceGoneHandler = std::function<void()>;

// Pauses of the reader loop.
inline constexpr std::chrono::milliseconds kReaderSleepClosed{100};
inline constexpr std::chrono::milliseconds kReaderSleepNoCallback{10};
inline constexpr std::chrono::milliseconds kReaderSleepAfterEmptyRead{1};
// Reads that fail with the device gone, one after another, for this long: the
// removal notice was missed, and the reader asks for a reconciliation. Every
// failed read takes the whole read limit, so the count of them measures the time.
inline constexpr std::chrono::milliseconds kDeviceGoneAfter{1000};
inline constexpr int kDeviceGoneReads = static_cast<int>(kDeviceGoneAfter / kIoWaitLimit);
// How long a test waits for the readers it stopped before it reports a hang.
inline constexpr std::chrono::milliseconds kReadersEndPatience{60000};
// The read length is the device's BufferSize, never more than the report buffer.
inline constexpr std::size_t kMaxReadLength = kReportSize;

class THIDthread {
 public:
  // A new, running thread with a closed port and no callback.
  static std::shared_ptr<THIDthread> Create(std::shared_ptr<HidPort> port,
                                            std::shared_ptr<Clock> clock,
                                            ThreadPriorityHook raise_priority);

  THIDthread(const THIDthread&) = delete;
  THIDthread& operator=(const THIDthread&) = delete;
  // Closes the port once more; no effect when already closed.
  ~THIDthread();

  // Asks the body to end at its next check; does not wait.
  void Terminate();
  bool Terminated() const;

  THIDdeviceInfo ActiveDevice() const;
  // Closes the port first, then takes the record. The open state lives in the
  // port: the record's Handle is kept as given and not used.
  void SetActiveDevice(THIDdeviceInfo device);
  void SetHIDcallback(THIDcallBack callback);
  // Called once per unbroken run of kDeviceGoneReads reads failing with the device
  // gone (never for time-outs or passing errors, never once terminated).
  void SetDeviceGoneHandler(DeviceGoneHandler handler);

  // Closes, then opens the active device's path; a failed open leaves it closed.
  void HIDOpenDevice();
  // Idempotent; safe while the reader is inside a read.
  void HIDCloseDevice();
  bool IsOpen() const;
  // The last read failed because the device is no longer connected: the handle is
  // dead even if the device is back (the port's word, see HidPort::DeviceGone).
  bool DeviceGone() const;

  // Writes the whole 61-byte report: the HidPort result codes (kWriteClosed at
  // once when closed, without touching the port's write path).
  std::int32_t SendReport(const THIDreport& report);
  // A report with ID id and the low bytes of the first 60 UTF-16 units of data:
  // -1 when closed, 0 when the write did not complete in time, else the bytes written.
  std::int32_t Sendstring(std::uint8_t id, std::u16string_view data);
  // A report with ID id and the first min(size, 60) bytes of data; results as Sendstring.
  std::int32_t Send(std::uint8_t id, const THIDbuffer& data, std::size_t size);
  // An input report fetched on demand with a copy of data; the report read is discarded.
  bool Request(const THIDreport& data);

  // Reader threads whose body has not yet ended; the count drops as the very last
  // thing a reader thread does.
  static int LiveCount();
  // Blocks until LiveCount() is 0; false if it is not after `patience` (a safety
  // net against a hang). The panel never waits for a reader; tests and zek-tool do.
  [[nodiscard]] static bool WaitUntilNoneLive(
      std::chrono::milliseconds patience = kReadersEndPatience);

 private:
  THIDthread(std::shared_ptr<HidPort> port, std::shared_ptr<Clock> clock,
             ThreadPriorityHook raise_priority);

  static void Run(std::shared_ptr<THIDthread> self);
  void Execute();
  bool ReadReport(THIDbuffer& destination, std::size_t length);
  // Counts a failed read; the run that reaches kDeviceGoneReads asks once.
  void CountFailedRead(int& gone_reads);
  std::int32_t WriteIfOpen(const THIDreport& report);

  const std::shared_ptr<HidPort> port_;
  const std::shared_ptr<Clock> clock_;
  const ThreadPriorityHook raise_priority_;
  std::atomic<bool> terminated_{false};

  // The UI thread rewires these while the body runs; the body takes both once per pass.
  mutable std::mutex wiring_mutex_;
  std::shared_ptr<const THIDdeviceInfo> FActiveDevice;
  std::shared_ptr<const THIDcallBack> HIDcallback;
  std::shared_ptr<const DeviceGoneHandler> device_gone_;
};

}  // namespace zek
