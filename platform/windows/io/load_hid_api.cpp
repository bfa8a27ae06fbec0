#include "platform/windows/io/load_hid_api.h"

#include <string>

#include "platform/windows/wide_text.h"

namespace zek::win {
namespace {

winapi::HANDLE CreateFileCall(const winapi::WCHAR* path, winapi::DWORD access, winapi::DWORD share,
                              void* security, winapi::DWORD disposition, winapi::DWORD flags,
                              winapi::HANDLE template_file) {
  return ::CreateFileW(reinterpret_cast<const wchar_t*>(path), access, share,
                       static_cast<SECURITY_ATTRIBUTES*>(security), disposition, flags,
                       template_file);
}

winapi::BOOL CloseHandleCall(winapi::HANDLE handle) {
  return ::CloseHandle(handle);
}

// Only the system directory: a DLL of the same name planted beside the exe, or
// anywhere else on the search path, is never loaded.
HMODULE LoadSystemLibrary(std::string_view name) {
  const std::wstring file = Wide(name);
  HMODULE module = ::LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module != nullptr || ::GetLastError() != ERROR_INVALID_PARAMETER) return module;
  // Windows 7 without update KB2533623 does not know the flag: the full path of the
  // system directory's copy says the same.
  wchar_t directory[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::wstring path(directory, length);
  path += L'\\';
  path += file;
  return ::LoadLibraryExW(path.c_str(), nullptr, 0);
}

}  // namespace

HidApi KernelFileCalls() {
  HidApi kernel;
  kernel.CreateFileW = CreateFileCall;
  kernel.CloseHandle = CloseHandleCall;
  return kernel;
}

HidLibraries::HidLibraries()
    : hid_(LoadSystemLibrary(kHidLibraryName)),
      setup_api_(LoadSystemLibrary(kSetupApiLibraryName)) {
  const FunctionLookup lookup = [this](std::string_view library,
                                       std::string_view function) -> void* {
    const HMODULE module = library == kHidLibraryName        ? hid_
                           : library == kSetupApiLibraryName ? setup_api_
                                                             : nullptr;
    if (module == nullptr) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(module, std::string(function).c_str()));
  };
  api_ = BindHidApi(lookup, KernelFileCalls());
}

HidLibraries::~HidLibraries() {
  if (setup_api_ != nullptr) ::FreeLibrary(setup_api_);
  if (hid_ != nullptr) ::FreeLibrary(hid_);
}

}  // namespace zek::win
