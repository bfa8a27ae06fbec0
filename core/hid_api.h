// The HID class driver, SetupAPI and file calls discovery makes, as a table of
// function pointers with the Windows x64 ABI, declared as the SDK documents them
// (hid.dll answers BOOLEAN, SetupAPI and kernel32 BOOL). The product fills it from hid.dll and
// setupapi.dll by name; tests and the simulator fill it with their own functions.
// The types below are our own declarations of the documented layouts, so that the
// portable core compiles anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace zek::winapi {

using BOOL = int;
// One byte: hid.dll's functions return it in the low byte of the return register
// and leave the rest of the register undefined, so only this byte may be read.
using BOOLEAN = unsigned char;
using DWORD = std::uint32_t;
using ULONG = std::uint32_t;
using USHORT = std::uint16_t;
using NTSTATUS = std::int32_t;
using WCHAR = char16_t;  // 16-bit UTF-16 code unit, as wchar_t is on Windows
using HANDLE = void*;
using HDEVINFO = void*;
using HWND = void*;
using PHIDP_PREPARSED_DATA = void*;

inline const HANDLE kInvalidHandle = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};

struct SP_DEVICE_INTERFACE_DATA {
  DWORD cbSize;
  GUID InterfaceClassGuid;
  DWORD Flags;
  std::uintptr_t Reserved;
};

struct SP_DEVINFO_DATA {
  DWORD cbSize;
  GUID ClassGuid;
  DWORD DevInst;
  std::uintptr_t Reserved;
};

// Variable length: DevicePath runs on past the fixed part.
struct SP_DEVICE_INTERFACE_DETAIL_DATA_W {
  DWORD cbSize;  // size of the fixed part only
  WCHAR DevicePath[1];
};

struct HIDD_ATTRIBUTES {
  ULONG Size;
  USHORT VendorID;
  USHORT ProductID;
  USHORT VersionNumber;
};

struct HIDP_CAPS {
  USHORT Usage;
  USHORT UsagePage;
  USHORT InputReportByteLength;
  USHORT OutputReportByteLength;
  USHORT FeatureReportByteLength;
  USHORT Reserved[17];
  USHORT NumberLinkCollectionNodes;
  USHORT NumberInputButtonCaps;
  USHORT NumberInputValueCaps;
  USHORT NumberInputDataIndices;
  USHORT NumberOutputButtonCaps;
  USHORT NumberOutputValueCaps;
  USHORT NumberOutputDataIndices;
  USHORT NumberFeatureButtonCaps;
  USHORT NumberFeatureValueCaps;
  USHORT NumberFeatureDataIndices;
};

inline constexpr NTSTATUS kHidpStatusSuccess = 0x00110000;
inline constexpr DWORD kDigcfPresent = 0x02;
inline constexpr DWORD kDigcfDeviceInterface = 0x10;
inline constexpr DWORD kGenericRead = 0x80000000;
inline constexpr DWORD kGenericWrite = 0x40000000;
inline constexpr DWORD kSynchronize = 0x00100000;
inline constexpr DWORD kFileShareRead = 0x1;
inline constexpr DWORD kFileShareWrite = 0x2;
inline constexpr DWORD kOpenExisting = 3;
inline constexpr DWORD kFileFlagOverlapped = 0x40000000;

}  // namespace zek::winapi

namespace zek {

struct HidApi {
  using GUID = winapi::GUID;
  using HANDLE = winapi::HANDLE;
  using BOOL = winapi::BOOL;
  using BOOLEAN = winapi::BOOLEAN;
  using DWORD = winapi::DWORD;
  using ULONG = winapi::ULONG;

  // hid.dll
  void (*HidD_GetHidGuid)(GUID* guid) = nullptr;
  BOOLEAN (*HidD_GetAttributes)(HANDLE device, winapi::HIDD_ATTRIBUTES* attributes) = nullptr;
  BOOLEAN (*HidD_GetManufacturerString)(HANDLE device, void* buffer, ULONG length) = nullptr;
  BOOLEAN (*HidD_GetProductString)(HANDLE device, void* buffer, ULONG length) = nullptr;
  BOOLEAN (*HidD_GetSerialNumberString)(HANDLE device, void* buffer, ULONG length) = nullptr;
  BOOLEAN (*HidD_SetNumInputBuffers)(HANDLE device, ULONG count) = nullptr;
  BOOLEAN (*HidD_GetPreparsedData)(HANDLE device, winapi::PHIDP_PREPARSED_DATA* data) = nullptr;
  BOOLEAN (*HidD_FreePreparsedData)(winapi::PHIDP_PREPARSED_DATA data) = nullptr;
  winapi::NTSTATUS (*HidP_GetCaps)(winapi::PHIDP_PREPARSED_DATA data,
                                   winapi::HIDP_CAPS* caps) = nullptr;
  BOOLEAN (*HidD_GetInputReport)(HANDLE device, void* buffer, ULONG length) = nullptr;

  // setupapi.dll
  winapi::HDEVINFO (*SetupDiGetClassDevsW)(const GUID* class_guid, const winapi::WCHAR* enumerator,
                                           winapi::HWND parent, DWORD flags) = nullptr;
  BOOL(*SetupDiEnumDeviceInterfaces)
  (winapi::HDEVINFO set, winapi::SP_DEVINFO_DATA* info, const GUID* class_guid, DWORD member_index,
   winapi::SP_DEVICE_INTERFACE_DATA* data) = nullptr;
  BOOL(*SetupDiGetDeviceInterfaceDetailW)
  (winapi::HDEVINFO set, winapi::SP_DEVICE_INTERFACE_DATA* data,
   winapi::SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD detail_size, DWORD* required_size,
   winapi::SP_DEVINFO_DATA* info) = nullptr;
  BOOL (*SetupDiDestroyDeviceInfoList)(winapi::HDEVINFO set) = nullptr;

  // kernel32: always present.
  HANDLE(*CreateFileW)
  (const winapi::WCHAR* path, DWORD access, DWORD share, void* security, DWORD disposition,
   DWORD flags, HANDLE template_file) = nullptr;
  BOOL (*CloseHandle)(HANDLE handle) = nullptr;

  bool hidBound = false;       // every hid.dll function above was found
  bool setupApiBound = false;  // every setupapi.dll function above was found
};

inline constexpr std::string_view kHidLibraryName = "HID.dll";
inline constexpr std::string_view kSetupApiLibraryName = "SetupApi.dll";

// Looks a function up by library and name; nullptr when missing (or the library is).
using FunctionLookup = std::function<void*(std::string_view library, std::string_view function)>;

// Binds each library all or nothing: one missing function leaves every function of
// that library unbound (nullptr) and its flag false. The kernel32 pointers are
// taken as given in `kernel`.
HidApi BindHidApi(const FunctionLookup& lookup, const HidApi& kernel);

}  // namespace zek
