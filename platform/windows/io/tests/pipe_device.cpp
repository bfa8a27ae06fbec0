#include "platform/windows/io/tests/pipe_device.h"

#include <atomic>
#include <chrono>
#include <stdexcept>

#include "platform/windows/wide_text.h"

namespace zek::win::testing {
namespace {

// Bounds every wait of the test harness; reaching it means the code under test hung.
constexpr DWORD kGuardMilliseconds = 5000;
constexpr DWORD kDeviceToHostBuffer = 4096;
constexpr DWORD kHostToDeviceBuffer = 0;

std::string UniquePipePath() {
  static std::atomic<int> counter{0};
  return "\\\\.\\pipe\\zek-device-" + std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(counter++);
}

HANDLE ManualResetEvent() {
  return ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

}  // namespace

PipeDevice::PipeDevice(bool accepting)
    : path_(UniquePipePath()),
      stop_(ManualResetEvent()),
      accepting_(ManualResetEvent()),
      connected_(ManualResetEvent()) {
  server_ = ::CreateNamedPipeW(Wide(path_).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                               PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
                               kDeviceToHostBuffer, kHostToDeviceBuffer, 0, nullptr);
  if (server_ == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateNamedPipeW failed");
  SetAccepting(accepting);
  // Listen before the host can open its end, so that the connection cannot race
  // past a host that opens and closes at once.
  connect_.hEvent = ManualResetEvent();
  connect_started_ = ::ConnectNamedPipe(server_, &connect_) ? ERROR_SUCCESS : ::GetLastError();
  thread_ = std::thread([this] { Run(); });
}

PipeDevice::~PipeDevice() {
  ::SetEvent(stop_);
  thread_.join();
  ::CloseHandle(server_);
  ::CloseHandle(stop_);
  ::CloseHandle(accepting_);
  ::CloseHandle(connected_);
  ::CloseHandle(connect_.hEvent);
}

void PipeDevice::SetAccepting(bool accepting) {
  if (accepting) {
    ::SetEvent(accepting_);
  } else {
    ::ResetEvent(accepting_);
  }
}

bool PipeDevice::WaitForConnection() {
  bool connected = connect_started_ == ERROR_SUCCESS || connect_started_ == ERROR_PIPE_CONNECTED;
  if (connect_started_ == ERROR_IO_PENDING) {
    const HANDLE events[] = {connect_.hEvent, stop_};
    if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
      ::CancelIoEx(server_, &connect_);
    }
    DWORD unused = 0;
    connected = ::GetOverlappedResult(server_, &connect_, &unused, TRUE) != 0;
  }
  if (connected) ::SetEvent(connected_);
  return connected;
}

void PipeDevice::Run() {
  if (!WaitForConnection()) return;
  const HANDLE read_done = ManualResetEvent();
  for (;;) {
    const HANDLE until_accepting[] = {stop_, accepting_};
    if (::WaitForMultipleObjects(2, until_accepting, FALSE, INFINITE) == WAIT_OBJECT_0) break;

    std::vector<std::uint8_t> frame(2 * kReportSize);
    OVERLAPPED overlapped{};
    overlapped.hEvent = read_done;
    ::ResetEvent(read_done);
    if (!::ReadFile(server_, frame.data(), static_cast<DWORD>(frame.size()), nullptr,
                    &overlapped) &&
        ::GetLastError() != ERROR_IO_PENDING) {
      break;  // the host has gone
    }
    const HANDLE until_read[] = {read_done, stop_};
    if (::WaitForMultipleObjects(2, until_read, FALSE, INFINITE) != WAIT_OBJECT_0) {
      ::CancelIoEx(server_, &overlapped);
    }
    DWORD bytes = 0;
    if (!::GetOverlappedResult(server_, &overlapped, &bytes, TRUE)) break;
    frame.resize(bytes);
    {
      std::lock_guard lock(mutex_);
      frames_.push_back(std::move(frame));
    }
    arrived_.notify_all();
  }
  ::CloseHandle(read_done);
}

void PipeDevice::Send(const THIDreport& report) {
  if (::WaitForSingleObject(connected_, kGuardMilliseconds) != WAIT_OBJECT_0) {
    throw std::runtime_error("the host never connected");
  }
  OVERLAPPED overlapped{};
  overlapped.hEvent = ManualResetEvent();
  DWORD bytes = 0;
  const bool started = ::WriteFile(server_, report.data(), static_cast<DWORD>(report.size()),
                                   nullptr, &overlapped) ||
                       ::GetLastError() == ERROR_IO_PENDING;
  const bool sent = started && ::GetOverlappedResult(server_, &overlapped, &bytes, TRUE);
  ::CloseHandle(overlapped.hEvent);
  if (!sent || bytes != report.size()) throw std::runtime_error("the device could not send");
}

std::vector<std::vector<std::uint8_t>> PipeDevice::WaitForFrames(std::size_t count) {
  std::unique_lock lock(mutex_);
  arrived_.wait_for(lock, std::chrono::milliseconds(kGuardMilliseconds),
                    [&] { return frames_.size() >= count; });
  return frames_;
}

bool PipeDevice::HostConnected() const {
  DWORD available = 0;
  return ::PeekNamedPipe(server_, nullptr, 0, nullptr, &available, nullptr) != 0;
}

}  // namespace zek::win::testing
