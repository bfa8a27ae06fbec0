// The seam between a reader thread and one device's overlapped report I/O.
// Windows implements it with CreateFileW/ReadFile/WriteFile and events; the
// simulator implements it in memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "protocol/hid_report.h"

namespace zek {

// Results of HidPort::Write, as SendReport hands them on.
inline constexpr std::int32_t kWriteClosed = -1;       // no open handle, nothing written
inline constexpr std::int32_t kWriteTimedOut = -258;   // negated WAIT_TIMEOUT; cancelled
inline constexpr std::int32_t kWriteAbandoned = -128;  // negated WAIT_ABANDONED; cancelled
inline constexpr std::int32_t kWriteFailed = 0;        // completed without transferring

inline constexpr std::chrono::milliseconds kIoWaitLimit{20};

class HidPort {
 public:
  virtual ~HidPort() = default;

  // Opens the interface for overlapped reads and writes, closing any open handle
  // first. A failed open leaves the port closed.
  virtual void Open(const std::string& path) = 0;
  // Idempotent. Safe while another thread is inside Read or Write: those end
  // early or time out and never touch a closed or reused handle.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // One read of `length` bytes (at most 61) into report, which the caller has
  // cleared. True when the read completed within `limit` (its data, or the cleared
  // bytes if it completed with an error); false when closed or timed out (the
  // pending read is cancelled) or when the I/O could not be started.
  virtual bool Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit) = 0;

  // One write of the whole 61-byte report, waiting at most `limit`. Returns the
  // bytes the completed write transferred (61 on success, 0 when it failed),
  // kWriteClosed, kWriteTimedOut or kWriteAbandoned.
  virtual std::int32_t Write(const THIDreport& report, std::chrono::milliseconds limit) = 0;

  // HidD_GetInputReport on the open handle with a copy of report.
  virtual bool GetInputReport(const THIDreport& report) = 0;

  // True when the last Read failed because the device is no longer connected (the
  // system says so: unplugged, node gone), never for a time-out or a passing error.
  // Such a read, like every failed one, takes the whole limit. Only the reader
  // thread reads, so this is its own read's outcome.
  virtual bool DeviceGone() const { return false; }
};

// Makes a fresh, closed port; every reader thread gets its own.
using HidPortFactory = std::function<std::shared_ptr<HidPort>()>;

}  // namespace zek
