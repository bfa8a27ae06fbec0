#include "platform/windows/io/win_node_access.h"

#include "common/utf.h"

namespace zek::win {

DWORD SystemHandleOpenProbe(const std::wstring& path) {
  // The access and sharing of WinHidPort::Open, without overlapped I/O: nothing is
  // read or written.
  const HANDLE handle =
      ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ::GetLastError();
  ::CloseHandle(handle);
  return ERROR_SUCCESS;
}

std::optional<AccessProblem> HidPathAccessProblem(const std::string& path, HandleOpenProbe probe) {
  const std::u16string wide = Utf8ToUtf16(path);
  const DWORD error = probe(std::wstring(wide.begin(), wide.end()));
  if (error == ERROR_SUCCESS) return std::nullopt;
  AccessProblem problem{"cannot open " + path + ": ", error == ERROR_ACCESS_DENIED};
  if (problem.permission) {
    problem.cause +=
        "access denied; this account may not open the device: ask an administrator whether a "
        "policy or security software blocks USB devices";
  } else if (error == ERROR_SHARING_VIOLATION) {
    problem.cause += "another program holds the device for itself alone";
  } else {
    problem.cause += "Windows error " + std::to_string(error);
  }
  return problem;
}

}  // namespace zek::win
