#include "core/tests/fake_hid_api.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zek::fakes {
namespace {

using namespace winapi;

constexpr GUID kHidGuid{
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
const HDEVINFO kSet = reinterpret_cast<HDEVINFO>(0x5E7);
constexpr std::uintptr_t kHandleBase = 0x1000;
constexpr std::uintptr_t kPreparsedBase = 0x9000;
constexpr BOOL kTrue = 1;
constexpr BOOL kFalse = 0;
constexpr std::size_t kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);

FakeHidApiState state;

FakeInterface* FromHandle(HANDLE handle) {
  const auto index = reinterpret_cast<std::uintptr_t>(handle) - kHandleBase;
  return index < state.interfaces.size() ? &state.interfaces[index] : nullptr;
}

FakeInterface* FromPreparsed(PHIDP_PREPARSED_DATA data) {
  const auto index = reinterpret_cast<std::uintptr_t>(data) - kPreparsedBase;
  return index < state.interfaces.size() ? &state.interfaces[index] : nullptr;
}

bool SameGuid(const GUID& a, const GUID& b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

void GetHidGuid(GUID* guid) {
  *guid = kHidGuid;
}

// Like the driver: the units that fit, the terminator only when there is room for it.
BOOLEAN CopyString(const std::u16string& text, void* buffer, ULONG length) {
  state.stringBufferLengths.push_back(length);
  const std::size_t room = length / sizeof(WCHAR);
  const std::size_t units = std::min(text.size(), room);
  std::memcpy(buffer, text.data(), units * sizeof(WCHAR));
  if (units < room) static_cast<WCHAR*>(buffer)[units] = u'\0';
  return kTrue;
}

BOOLEAN GetAttributes(HANDLE handle, HIDD_ATTRIBUTES* attributes) {
  const FakeInterface* device = FromHandle(handle);
  if (device == nullptr || device->attributesFail || attributes->Size != sizeof(HIDD_ATTRIBUTES)) {
    return kFalse;
  }
  attributes->VendorID = device->vid;
  attributes->ProductID = device->pid;
  attributes->VersionNumber = device->version;
  return kTrue;
}

BOOLEAN GetManufacturer(HANDLE handle, void* buffer, ULONG length) {
  const FakeInterface* device = FromHandle(handle);
  if (device == nullptr || device->manufacturerFails) return kFalse;
  return CopyString(device->manufacturer, buffer, length);
}

BOOLEAN GetProduct(HANDLE handle, void* buffer, ULONG length) {
  const FakeInterface* device = FromHandle(handle);
  if (device == nullptr || device->productFails) return kFalse;
  return CopyString(device->product, buffer, length);
}

BOOLEAN GetSerial(HANDLE handle, void* buffer, ULONG length) {
  const FakeInterface* device = FromHandle(handle);
  if (device == nullptr || device->serialFails) return kFalse;
  return CopyString(device->serial, buffer, length);
}

BOOLEAN SetNumInputBuffers(HANDLE, ULONG count) {
  state.inputBufferCounts.push_back(count);
  return kTrue;
}

BOOLEAN GetPreparsedData(HANDLE handle, PHIDP_PREPARSED_DATA* data) {
  const FakeInterface* device = FromHandle(handle);
  if (device == nullptr || device->preparsedFails) return kFalse;
  if (device->preparsedNull) {
    *data = nullptr;
    return kTrue;
  }
  *data = reinterpret_cast<PHIDP_PREPARSED_DATA>(
      kPreparsedBase + static_cast<std::uintptr_t>(device - state.interfaces.data()));
  ++state.preparsedOutstanding;
  return kTrue;
}

BOOLEAN FreePreparsedData(PHIDP_PREPARSED_DATA data) {
  if (FromPreparsed(data) == nullptr) return kFalse;
  --state.preparsedOutstanding;
  return kTrue;
}

NTSTATUS GetCaps(PHIDP_PREPARSED_DATA data, HIDP_CAPS* caps) {
  const FakeInterface* device = FromPreparsed(data);
  constexpr NTSTATUS kInvalidPreparsedData = static_cast<NTSTATUS>(0xC0110001);
  if (device == nullptr || device->capsFail) return kInvalidPreparsedData;
  caps->Usage = device->usage;
  caps->UsagePage = device->usagePage;
  caps->InputReportByteLength = device->inputLength;
  caps->OutputReportByteLength = device->outputLength;
  return kHidpStatusSuccess;
}

BOOLEAN GetInputReport(HANDLE, void*, ULONG) {
  return kFalse;
}

HDEVINFO GetClassDevs(const GUID* guid, const WCHAR* enumerator, HWND parent, DWORD flags) {
  state.classDevsFlags = flags;
  state.classDevsGuidWasHid = guid != nullptr && SameGuid(*guid, kHidGuid);
  state.classDevsEnumeratorOrParent = enumerator != nullptr || parent != nullptr;
  if (state.classDevsFails) return kInvalidHandle;
  ++state.setsOutstanding;
  return kSet;
}

BOOL EnumInterfaces(HDEVINFO set, SP_DEVINFO_DATA*, const GUID* guid, DWORD index,
                    SP_DEVICE_INTERFACE_DATA* data) {
  state.interfaceDataSizes.push_back(data->cbSize);
  if (set != kSet || guid == nullptr || !SameGuid(*guid, kHidGuid)) return kFalse;
  if (index >= state.interfaces.size()) return kFalse;
  data->InterfaceClassGuid = kHidGuid;
  data->Reserved = index;
  return kTrue;
}

BOOL GetDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
               SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD detail_size, DWORD* required_size,
               SP_DEVINFO_DATA* info) {
  if (set != kSet || data->Reserved >= state.interfaces.size()) return kFalse;
  const FakeInterface& device = state.interfaces[data->Reserved];
  const auto needed = static_cast<DWORD>(kPathOffset + (device.path.size() + 1) * sizeof(WCHAR));
  if (required_size != nullptr) *required_size = device.detailSizeZero ? 0 : needed;
  if (detail == nullptr) return kFalse;  // the size query fails by design
  state.detailSizes.push_back(detail->cbSize);
  if (info != nullptr) state.devinfoSizes.push_back(info->cbSize);
  if (device.detailFails || detail_size < needed) return kFalse;
  auto* path = reinterpret_cast<WCHAR*>(reinterpret_cast<std::byte*>(detail) + kPathOffset);
  std::memcpy(path, device.path.c_str(), (device.path.size() + 1) * sizeof(WCHAR));
  return kTrue;
}

BOOL DestroyList(HDEVINFO set) {
  if (set != kSet) return kFalse;
  --state.setsOutstanding;
  return kTrue;
}

HANDLE FakeCreateFile(const WCHAR* path, DWORD access, DWORD share, void* security,
                      DWORD disposition, DWORD flags, HANDLE template_file) {
  const std::u16string text(path);
  state.opens.push_back(
      {text, access, share, security != nullptr, disposition, flags, template_file != nullptr});
  const auto found = std::find_if(state.interfaces.begin(), state.interfaces.end(),
                                  [&text](const FakeInterface& i) { return i.path == text; });
  if (found == state.interfaces.end() || found->openRefused) return kInvalidHandle;
  ++state.handlesOpen;
  return reinterpret_cast<HANDLE>(kHandleBase +
                                  static_cast<std::uintptr_t>(found - state.interfaces.begin()));
}

BOOL FakeCloseHandle(HANDLE handle) {
  if (FromHandle(handle) == nullptr) return kFalse;
  --state.handlesOpen;
  return kTrue;
}

}  // namespace

FakeHidApiState& FakeHidApi() {
  return state;
}

void ResetFakeHidApi() {
  state = FakeHidApiState{};
}

HidApi MakeFakeHidApi() {
  HidApi api;
  api.HidD_GetHidGuid = GetHidGuid;
  api.HidD_GetAttributes = GetAttributes;
  api.HidD_GetManufacturerString = GetManufacturer;
  api.HidD_GetProductString = GetProduct;
  api.HidD_GetSerialNumberString = GetSerial;
  api.HidD_SetNumInputBuffers = SetNumInputBuffers;
  api.HidD_GetPreparsedData = GetPreparsedData;
  api.HidD_FreePreparsedData = FreePreparsedData;
  api.HidP_GetCaps = GetCaps;
  api.HidD_GetInputReport = GetInputReport;
  api.SetupDiGetClassDevsW = GetClassDevs;
  api.SetupDiEnumDeviceInterfaces = EnumInterfaces;
  api.SetupDiGetDeviceInterfaceDetailW = GetDetail;
  api.SetupDiDestroyDeviceInfoList = DestroyList;
  api.CreateFileW = FakeCreateFile;
  api.CloseHandle = FakeCloseHandle;
  api.hidBound = true;
  api.setupApiBound = true;
  return api;
}

}  // namespace zek::fakes
