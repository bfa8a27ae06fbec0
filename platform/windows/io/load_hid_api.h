// hid.dll and setupapi.dll, loaded when the process starts and bound by name into
// the HidApi table that discovery uses; released when the process ends.
#pragma once

#include <windows.h>

#include "core/hid_api.h"

namespace zek::win {

// CreateFileW and CloseHandle of kernel32, in the table's types.
HidApi KernelFileCalls();

class HidLibraries {
 public:
  // Loads both libraries from the system directory only. A missing library, or a
  // missing function in it, leaves that library unbound; discovery then finds nothing.
  HidLibraries();
  ~HidLibraries();
  HidLibraries(const HidLibraries&) = delete;
  HidLibraries& operator=(const HidLibraries&) = delete;

  const HidApi& Api() const { return api_; }

 private:
  HMODULE hid_ = nullptr;
  HMODULE setup_api_ = nullptr;
  HidApi api_;
};

}  // namespace zek::win
