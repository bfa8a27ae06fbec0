// HidPort over a Win32 file handle opened for overlapped I/O: one event and one
// OVERLAPPED record per read and per write, so that the reader thread's pending read
// and a write from the UI thread never interfere.
//
// Read is true only when a report was transferred. A read that fails, at once or
// later, is false and takes the whole limit, like one that timed out.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/hid_api.h"
#include "core/hid_port.h"

namespace zek::win {

// The two calls that decide how an I/O ends. Tests replace them to make a wait
// report a time-out or abandonment that a real pipe would not produce on cue, or
// to make event creation fail.
struct IoWaitCalls {
  HANDLE (*CreateIoEvent)() = nullptr;  // manual reset, not signalled; nullptr on failure
  DWORD (*Wait)(HANDLE event, DWORD milliseconds) = nullptr;

  static IoWaitCalls System();
};

// Whether a read's error says the device is no longer connected (unplugged), as
// opposed to a cancel, a time-out or a passing fault.
bool IsDeviceGoneError(DWORD error);

class WinHidPort final : public HidPort {
 public:
  using GetInputReportFunction = decltype(HidApi::HidD_GetInputReport);

  // get_input_report comes from the bound hid.dll table; nullptr when unbound.
  explicit WinHidPort(GetInputReportFunction get_input_report = nullptr,
                      IoWaitCalls calls = IoWaitCalls::System());
  ~WinHidPort() override;

  WinHidPort(const WinHidPort&) = delete;
  WinHidPort& operator=(const WinHidPort&) = delete;

  void Open(const std::string& path) override;
  void Close() override;
  bool IsOpen() const override;
  bool Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit) override;
  std::int32_t Write(const THIDreport& report, std::chrono::milliseconds limit) override;
  bool GetInputReport(const THIDreport& report) override;
  bool DeviceGone() const override { return gone_.load(std::memory_order_acquire); }

 private:
  class OpenHandle;
  struct IoOutcome;

  std::shared_ptr<OpenHandle> Acquire() const;
  IoOutcome FinishIo(OpenHandle& handle, OVERLAPPED& overlapped, DWORD wait_result);
  void PaceFailedRead(HANDLE event, std::chrono::milliseconds limit);

  const GetInputReportFunction get_input_report_;
  const IoWaitCalls calls_;
  mutable std::mutex mutex_;
  std::shared_ptr<OpenHandle> handle_;  // nullptr while closed
  std::atomic<bool> gone_{false};       // the last read failed with the device gone
};

// Fresh, closed ports for the reader threads, with hid.dll's HidD_GetInputReport.
HidPortFactory WinHidPortFactory(const HidApi& api);

}  // namespace zek::win
