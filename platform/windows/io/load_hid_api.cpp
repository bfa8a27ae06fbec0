#include "platform/windows/io/load_hid_api.h"

// clang-format off: the SDK headers must follow windows.h; hidsdi.h brings hidpi.h.
#include <hidsdi.h>
#include <setupapi.h>
// clang-format on

#include <cstddef>
#include <string>

#include "platform/windows/wide_text.h"

namespace zek::win {
namespace {

// The table's own declarations of the SDK layouts must match the SDK on x64.
static_assert(sizeof(winapi::GUID) == sizeof(::GUID));
static_assert(sizeof(winapi::SP_DEVICE_INTERFACE_DATA) == sizeof(::SP_DEVICE_INTERFACE_DATA));
static_assert(offsetof(winapi::SP_DEVICE_INTERFACE_DATA, Reserved) ==
              offsetof(::SP_DEVICE_INTERFACE_DATA, Reserved));
static_assert(sizeof(winapi::SP_DEVINFO_DATA) == sizeof(::SP_DEVINFO_DATA));
static_assert(offsetof(winapi::SP_DEVINFO_DATA, Reserved) == offsetof(::SP_DEVINFO_DATA, Reserved));
static_assert(sizeof(winapi::SP_DEVICE_INTERFACE_DETAIL_DATA_W) ==
              sizeof(::SP_DEVICE_INTERFACE_DETAIL_DATA_W));
static_assert(offsetof(winapi::SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) ==
              offsetof(::SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath));
static_assert(sizeof(winapi::HIDD_ATTRIBUTES) == sizeof(::HIDD_ATTRIBUTES));
static_assert(offsetof(winapi::HIDD_ATTRIBUTES, VersionNumber) ==
              offsetof(::HIDD_ATTRIBUTES, VersionNumber));
static_assert(sizeof(winapi::HIDP_CAPS) == sizeof(::HIDP_CAPS));
static_assert(offsetof(winapi::HIDP_CAPS, OutputReportByteLength) ==
              offsetof(::HIDP_CAPS, OutputReportByteLength));
static_assert(offsetof(winapi::HIDP_CAPS, NumberFeatureDataIndices) ==
              offsetof(::HIDP_CAPS, NumberFeatureDataIndices));
static_assert(winapi::kHidpStatusSuccess == HIDP_STATUS_SUCCESS);
static_assert(winapi::kDigcfPresent == DIGCF_PRESENT);
static_assert(winapi::kDigcfDeviceInterface == DIGCF_DEVICEINTERFACE);
static_assert(winapi::kGenericRead == GENERIC_READ && winapi::kGenericWrite == GENERIC_WRITE);
static_assert(winapi::kFileShareRead == FILE_SHARE_READ);
static_assert(winapi::kFileShareWrite == FILE_SHARE_WRITE);
static_assert(winapi::kOpenExisting == OPEN_EXISTING);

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
  return ::LoadLibraryExW(Wide(name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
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
