#include "core/hid_discovery.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "common/utf.h"

namespace zek {
namespace {

using namespace winapi;

// SetupAPI packs its structures to 1 byte in 32-bit processes and naturally in
// 64-bit ones; cbSize of the detail must be the fixed part as the process sees it.
constexpr DWORD kDetailFixedSize =
    sizeof(void*) == 8 ? sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)
                       : offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) + sizeof(WCHAR);
static_assert(sizeof(void*) != 8 || kDetailFixedSize == 8);

constexpr DWORD kPresentInterfaces = kDigcfPresent | kDigcfDeviceInterface;
constexpr std::size_t kStringBufferUnits = kStringBufferBytes / sizeof(WCHAR);

bool Bound(const HidApi& api) {
  return api.hidBound && api.setupApiBound && api.CreateFileW != nullptr &&
         api.CloseHandle != nullptr;
}

// The units up to the first zero, never past `max_units`.
std::u16string TextUpToZero(const WCHAR* units, std::size_t max_units) {
  const WCHAR* end = std::find(units, units + max_units, u'\0');
  return std::u16string(units, end);
}

using StringRead = BOOL (*)(HANDLE, void*, ULONG);

// The buffer is cleared before each read so that a string without terminator
// never picks up what an earlier, longer one left behind.
std::string ReadString(StringRead read, HANDLE handle,
                       std::array<WCHAR, kStringBufferUnits>& buffer) {
  buffer.fill(u'\0');
  if (!read(handle, buffer.data(), static_cast<ULONG>(kStringBufferBytes))) return {};
  return Utf16ToUtf8(TextUpToZero(buffer.data(), buffer.size()));
}

void ReadCapabilities(const HidApi& api, HANDLE handle, THIDdeviceInfo& info) {
  PHIDP_PREPARSED_DATA preparsed = nullptr;
  if (!api.HidD_GetPreparsedData(handle, &preparsed) || preparsed == nullptr) return;
  HIDP_CAPS caps{};
  if (api.HidP_GetCaps(preparsed, &caps) == kHidpStatusSuccess) {
    info.UsagePage = caps.UsagePage;
    info.Usage = caps.Usage;
    info.BufferSize = caps.OutputReportByteLength;
    info.BufferSizeIn = caps.InputReportByteLength;
  }
  api.HidD_FreePreparsedData(preparsed);
}

bool Matches(const THIDdeviceInfo& info, std::uint16_t usage_page, std::uint16_t usage) {
  return info.VID == kDeviceVendorId && info.PID == kDeviceProductId &&
         info.UsagePage == usage_page && info.Usage == usage;
}

// The path of one interface, or nothing when its detail cannot be read.
bool ReadInterfacePath(const HidApi& api, HDEVINFO set, SP_DEVICE_INTERFACE_DATA& data,
                       std::u16string& path) {
  DWORD required = 0;
  api.SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &required, nullptr);
  if (required == 0) return false;
  // Never smaller than the fixed part, which is written before the call.
  const DWORD size = std::max(required, kDetailFixedSize);
  auto buffer =
      std::make_unique<std::uint64_t[]>((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.get());
  detail->cbSize = kDetailFixedSize;
  SP_DEVINFO_DATA info{};
  info.cbSize = sizeof(info);
  if (!api.SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, &info)) {
    return false;
  }
  constexpr std::size_t kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
  const std::size_t max_units = (size - kPathOffset) / sizeof(WCHAR);
  path = TextUpToZero(
      reinterpret_cast<const WCHAR*>(reinterpret_cast<const std::byte*>(detail) + kPathOffset),
      max_units);
  return true;
}

}  // namespace

THIDdeviceInfo ReadHidDeviceInfo(const HidApi& api, std::u16string_view path) {
  THIDdeviceInfo info;
  info.SymLink = Utf16ToUtf8(path);
  const std::u16string zero_terminated(path);
  const HANDLE handle =
      api.CreateFileW(zero_terminated.c_str(), kGenericRead | kGenericWrite,
                      kFileShareRead | kFileShareWrite, nullptr, kOpenExisting, 0, nullptr);
  if (handle == kInvalidHandle) return info;

  HIDD_ATTRIBUTES attributes{};
  attributes.Size = sizeof(attributes);
  if (api.HidD_GetAttributes(handle, &attributes)) {
    info.VID = attributes.VendorID;
    info.PID = attributes.ProductID;
    info.VersionNumber = attributes.VersionNumber;
  }

  std::array<WCHAR, kStringBufferUnits> buffer{};
  info.ManufacturerString = ReadString(api.HidD_GetManufacturerString, handle, buffer);
  info.ProductString = ReadString(api.HidD_GetProductString, handle, buffer);
  info.SerialNumberString = ReadString(api.HidD_GetSerialNumberString, handle, buffer);

  api.HidD_SetNumInputBuffers(handle, kInputBufferCount);
  ReadCapabilities(api, handle, info);
  api.CloseHandle(handle);
  return info;
}

THIDDeviceList EnumHidDevices(const HidApi& api, std::uint16_t usage_page, std::uint16_t usage) {
  THIDDeviceList list;
  if (!Bound(api)) return list;

  GUID hid_guid{};
  api.HidD_GetHidGuid(&hid_guid);
  const HDEVINFO set = api.SetupDiGetClassDevsW(&hid_guid, nullptr, nullptr, kPresentInterfaces);
  if (set == kInvalidHandle) return list;

  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof(data);
    if (!api.SetupDiEnumDeviceInterfaces(set, nullptr, &hid_guid, index, &data)) break;
    std::u16string path;
    if (!ReadInterfacePath(api, set, data, path)) continue;
    THIDdeviceInfo info = ReadHidDeviceInfo(api, path);
    info.Handle = kInvalidHandleValue;
    if (Matches(info, usage_page, usage)) list.push_back(std::move(info));
  }
  api.SetupDiDestroyDeviceInfoList(set);
  return list;
}

DeviceEnumerator HidApiEnumerator(HidApi api) {
  return [api] { return EnumHidDevices(api, kVendorUsagePage, kVendorUsage); };
}

}  // namespace zek
