#include "platform/windows/io/win_hid_port.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/windows/wide_text.h"

namespace zek::win {
namespace {

// The largest finite wait; INFINITE (0xFFFFFFFF) is never what a caller means.
constexpr DWORD kLongestWait = INFINITE - 1;

DWORD WaitMilliseconds(std::chrono::milliseconds limit) {
  return static_cast<DWORD>(
      std::clamp<std::chrono::milliseconds::rep>(limit.count(), 0, kLongestWait));
}

struct EventCloser {
  void operator()(HANDLE event) const { ::CloseHandle(event); }
};
using UniqueEvent = std::unique_ptr<std::remove_pointer_t<HANDLE>, EventCloser>;

enum class IoStart { kStarted, kFailedAtOnce, kRefused };

}  // namespace

bool IsDeviceGoneError(DWORD error) {
  // What hid.dll's reads end with once the device has been pulled out.
  return error == ERROR_DEVICE_NOT_CONNECTED || error == ERROR_BAD_COMMAND;
}

IoWaitCalls IoWaitCalls::System() {
  IoWaitCalls calls;
  calls.CreateIoEvent = []() -> HANDLE { return ::CreateEventW(nullptr, TRUE, FALSE, nullptr); };
  calls.Wait = [](HANDLE event, DWORD milliseconds) -> DWORD {
    return ::WaitForSingleObject(event, milliseconds);
  };
  return calls;
}

// The open file handle and the I/O that uses it. Close marks it closed and cancels
// its I/O; CloseHandle runs only when the last Read or Write holding it lets go,
// so no I/O ever reaches a closed handle, or a handle value the system has since
// given to someone else.
class WinHidPort::OpenHandle {
 public:
  explicit OpenHandle(HANDLE handle) : handle_(handle) {}
  ~OpenHandle() { ::CloseHandle(handle_); }
  OpenHandle(const OpenHandle&) = delete;
  OpenHandle& operator=(const OpenHandle&) = delete;

  HANDLE get() const { return handle_; }

  // Serialised with MarkClosed: an I/O either starts before the cancel, which then
  // ends it, or does not start at all. error: why an I/O failed at once, taken
  // before the lock's release can touch the thread's last error.
  template <typename StartFunction>
  IoStart Start(StartFunction start, DWORD& error) {
    std::lock_guard lock(mutex_);
    if (closed_) return IoStart::kRefused;
    if (start(handle_)) return IoStart::kStarted;
    error = ::GetLastError();
    return error == ERROR_IO_PENDING ? IoStart::kStarted : IoStart::kFailedAtOnce;
  }

  void MarkClosed() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // Ex, not CancelIo: the pending read belongs to the reader thread, not to us.
    ::CancelIoEx(handle_, nullptr);
  }

 private:
  const HANDLE handle_;
  std::mutex mutex_;
  bool closed_ = false;
};

// How an I/O that was started ended: transferred (`bytes` of it), failed with an
// error of its own, or neither: cancelled before it transferred anything.
struct WinHidPort::IoOutcome {
  bool transferred = false;
  bool failed = false;
  DWORD bytes = 0;
  DWORD error = ERROR_SUCCESS;  // when failed
};

WinHidPort::WinHidPort(GetInputReportFunction get_input_report, IoWaitCalls calls)
    : get_input_report_(get_input_report), calls_(calls) {}

WinHidPort::~WinHidPort() {
  Close();
}

void WinHidPort::Open(const std::string& path) {
  Close();
  const HANDLE handle = ::CreateFileW(
      Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE | SYNCHRONIZE,
      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  auto opened = std::make_shared<OpenHandle>(handle);
  std::shared_ptr<OpenHandle> previous;
  {
    std::lock_guard lock(mutex_);
    previous = std::exchange(handle_, std::move(opened));
  }
  if (previous) previous->MarkClosed();
}

void WinHidPort::Close() {
  std::shared_ptr<OpenHandle> closing;
  {
    std::lock_guard lock(mutex_);
    closing = std::move(handle_);
  }
  if (closing) closing->MarkClosed();
}

bool WinHidPort::IsOpen() const {
  std::lock_guard lock(mutex_);
  return handle_ != nullptr;
}

std::shared_ptr<WinHidPort::OpenHandle> WinHidPort::Acquire() const {
  std::lock_guard lock(mutex_);
  return handle_;
}

WinHidPort::IoOutcome WinHidPort::FinishIo(OpenHandle& handle, OVERLAPPED& overlapped,
                                           DWORD wait_result) {
  // Cancels exactly this I/O, whichever thread asks.
  if (wait_result != WAIT_OBJECT_0) ::CancelIoEx(handle.get(), &overlapped);
  // Until a cancelled I/O has finished, the system may still write into the record
  // and the buffer; wait for it before either goes out of scope. The wait also
  // tells a cancel that came too late: such an I/O did complete, and says so.
  DWORD bytes = 0;
  if (::GetOverlappedResult(handle.get(), &overlapped, &bytes, TRUE)) {
    return {true, false, bytes, ERROR_SUCCESS};
  }
  const DWORD error = ::GetLastError();
  return {false, error != ERROR_OPERATION_ABORTED, 0, error};
}

bool WinHidPort::Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit) {
  const std::shared_ptr<OpenHandle> handle = Acquire();
  if (!handle) return false;
  const UniqueEvent event(calls_.CreateIoEvent());
  if (!event) return false;

  OVERLAPPED overlapped{};
  overlapped.hEvent = event.get();
  const auto size = static_cast<DWORD>(std::min(length, report.size()));
  DWORD error = ERROR_SUCCESS;
  const IoStart start = handle->Start(
      [&](HANDLE file) { return ::ReadFile(file, report.data(), size, nullptr, &overlapped); },
      error);
  if (start == IoStart::kRefused) return false;
  if (start == IoStart::kFailedAtOnce) {
    gone_.store(IsDeviceGoneError(error), std::memory_order_release);
    PaceFailedRead(event.get(), limit);
    return false;
  }
  const IoOutcome outcome =
      FinishIo(*handle, overlapped, calls_.Wait(event.get(), WaitMilliseconds(limit)));
  gone_.store(outcome.failed && IsDeviceGoneError(outcome.error), std::memory_order_release);
  if (outcome.failed) PaceFailedRead(event.get(), limit);
  return outcome.transferred;
}

// A reader retries at once after every read. A device that fails every read at
// once (unplugged, or gone wrong) would keep a time-critical thread spinning, so a
// failed read takes as long as one that timed out. Nothing is pending on the event
// any more: clear, it is a plain pause.
void WinHidPort::PaceFailedRead(HANDLE event, std::chrono::milliseconds limit) {
  ::ResetEvent(event);
  calls_.Wait(event, WaitMilliseconds(limit));
}

std::int32_t WinHidPort::Write(const THIDreport& report, std::chrono::milliseconds limit) {
  const std::shared_ptr<OpenHandle> handle = Acquire();
  if (!handle) return kWriteClosed;
  const UniqueEvent event(calls_.CreateIoEvent());
  if (!event) return kWriteFailed;

  OVERLAPPED overlapped{};
  overlapped.hEvent = event.get();
  // Always the whole report, whatever the device's output length says.
  DWORD error = ERROR_SUCCESS;
  const IoStart start = handle->Start(
      [&](HANDLE file) {
        return ::WriteFile(file, report.data(), static_cast<DWORD>(report.size()), nullptr,
                           &overlapped);
      },
      error);
  if (start == IoStart::kRefused) return kWriteClosed;
  if (start == IoStart::kFailedAtOnce) return kWriteFailed;

  const DWORD wait_result = calls_.Wait(event.get(), WaitMilliseconds(limit));
  const IoOutcome outcome = FinishIo(*handle, overlapped, wait_result);
  // A write that completed after all reports its bytes, so that the caller does not
  // send the frame a second time.
  if (outcome.transferred) return static_cast<std::int32_t>(outcome.bytes);
  if (outcome.failed) return kWriteFailed;
  if (wait_result == WAIT_TIMEOUT) return kWriteTimedOut;
  if (wait_result == WAIT_ABANDONED) return kWriteAbandoned;
  return kWriteFailed;
}

bool WinHidPort::GetInputReport(const THIDreport& report) {
  const std::shared_ptr<OpenHandle> handle = Acquire();
  if (!handle || get_input_report_ == nullptr) return false;
  THIDreport copy = report;  // the driver writes the report it reads into the buffer
  return get_input_report_(handle->get(), copy.data(), static_cast<ULONG>(copy.size())) != 0;
}

HidPortFactory WinHidPortFactory(const HidApi& api) {
  return [get_input_report = api.HidD_GetInputReport]() -> std::shared_ptr<HidPort> {
    return std::make_shared<WinHidPort>(get_input_report);
  };
}

}  // namespace zek::win
