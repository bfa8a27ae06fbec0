#include "platform/windows/io/single_instance.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace zek::win {
namespace {

void ShowRunningInstance(std::string_view window_class) {
  const HWND window = ::FindWindowW(Wide(window_class).c_str(), nullptr);
  if (window == nullptr) return;
  ::ShowWindow(window, SW_SHOW);
  ::SetForegroundWindow(window);
}

}  // namespace

InstanceStart ClaimSingleInstance(std::string_view mutex_name, std::string_view window_class) {
  // Never closed and never released: ownership ends with the process.
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, Wide(mutex_name).c_str());
  if (mutex == nullptr) return InstanceStart::kFirst;
  if (::WaitForSingleObject(mutex, 0) != WAIT_TIMEOUT) return InstanceStart::kFirst;
  ::CloseHandle(mutex);
  ShowRunningInstance(window_class);
  return InstanceStart::kAlreadyRunning;
}

}  // namespace zek::win
