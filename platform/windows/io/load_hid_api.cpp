#include "platform/windows/io/load_hid_api.h"

#include <string>

#include "platform/windows/system_library.h"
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

}  // namespace

HidApi KernelFileCalls() {
  HidApi kernel;
  kernel.CreateFileW = CreateFileCall;
  kernel.CloseHandle = CloseHandleCall;
  return kernel;
}

HidLibraries::HidLibraries()
    : hid_(LoadSystemLibrary(Wide(kHidLibraryName).c_str())),
      setup_api_(LoadSystemLibrary(Wide(kSetupApiLibraryName).c_str())) {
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
