// Whether a HID device's path can be opened as the engine opens it (read and
// write, shared), checked before the engine opens it: a device this account may
// not open is an error with an exit code of its own, never a device that stays
// silent until the authentication wait runs out.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "core/device_backend.h"

namespace zek::win {

// Opens path and closes it again: ERROR_SUCCESS, or GetLastError() of the failure.
using HandleOpenProbe = DWORD (*)(const std::wstring& path);
DWORD SystemHandleOpenProbe(const std::wstring& path);

// nullopt when the path opens; otherwise the cause, marked as a permission
// problem for ERROR_ACCESS_DENIED.
std::optional<AccessProblem> HidPathAccessProblem(const std::string& path,
                                                  HandleOpenProbe probe = SystemHandleOpenProbe);

}  // namespace zek::win
