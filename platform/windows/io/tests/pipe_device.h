// A device played by a thread at the server end of a message-mode named pipe, so
// that WinHidPort runs real overlapped I/O. Reports from the device are buffered
// by the pipe, so Send completes at once; frames from the host have no buffer, so a
// host write stays pending until the device thread takes it, which it does only
// while accepting.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/hid_report.h"

namespace zek::win::testing {

class PipeDevice {
 public:
  explicit PipeDevice(bool accepting = true);
  ~PipeDevice();
  PipeDevice(const PipeDevice&) = delete;
  PipeDevice& operator=(const PipeDevice&) = delete;

  const std::string& path() const { return path_; }  // UTF-8, for HidPort::Open

  // One device-to-host message; waits for the host to connect first.
  void Send(const THIDreport& report);
  void SetAccepting(bool accepting);
  // Waits until `count` host messages have arrived (or a guard time has passed)
  // and returns every message so far, each as the bytes of one message.
  std::vector<std::vector<std::uint8_t>> WaitForFrames(std::size_t count);
  // Whether the host end of the pipe is still open.
  bool HostConnected() const;

 private:
  void Run();
  bool WaitForConnection();

  std::string path_;
  HANDLE server_ = INVALID_HANDLE_VALUE;
  HANDLE stop_ = nullptr;       // manual reset
  HANDLE accepting_ = nullptr;  // manual reset
  HANDLE connected_ = nullptr;  // manual reset
  OVERLAPPED connect_{};
  DWORD connect_started_ = ERROR_SUCCESS;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::vector<std::uint8_t>> frames_;
  std::thread thread_;
};

}  // namespace zek::win::testing
