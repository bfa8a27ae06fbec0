#include "sim/sim_hid_api.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>

#include "common/utf.h"

namespace zek::sim {

namespace {

using winapi::BOOL;
using winapi::BOOLEAN;
using winapi::DWORD;
using winapi::GUID;
using winapi::HANDLE;
using winapi::HDEVINFO;
using winapi::ULONG;
using winapi::WCHAR;

constexpr BOOL kTrue = 1;
constexpr BOOL kFalse = 0;

// The HID device interface class, as HidD_GetHidGuid reports it.
constexpr GUID kHidInterfaceClass{
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
constexpr DWORD kInterfaceActive = 0x1;  // SPINT_ACTIVE
constexpr winapi::NTSTATUS kHidpStatusInvalidPreparsedData =
    static_cast<winapi::NTSTATUS>(0xC0110001);
// HidD_SetNumInputBuffers accepts 2 … 512.
constexpr ULONG kMinInputBuffers = 2;
constexpr ULONG kMaxInputBuffers = 512;

bool SameGuid(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::equal(std::begin(a.Data4), std::end(a.Data4), std::begin(b.Data4));
}

std::uintptr_t PseudoValue(const void* handle) {
  return reinterpret_cast<std::uintptr_t>(handle);
}

void* FromPseudoValue(std::uintptr_t value) {
  return reinterpret_cast<void*>(value);
}

// --- hid.dll

void SimGetHidGuid(GUID* guid) {
  if (guid != nullptr) *guid = kHidInterfaceClass;
}

BOOLEAN SimGetAttributes(HANDLE device, winapi::HIDD_ATTRIBUTES* attributes) {
  const auto sim = TheSimBus().DeviceOfHandle(device);
  if (!sim || attributes == nullptr) return kFalse;
  attributes->Size = sizeof(winapi::HIDD_ATTRIBUTES);
  attributes->VendorID = sim->Identity().vendorId;
  attributes->ProductID = sim->Identity().productId;
  attributes->VersionNumber = sim->Identity().versionNumber;
  return kTrue;
}

// A string the device does not have (empty) cannot be read. One that does not fit
// fills the buffer without a terminator; nothing is written past `length` bytes.
BOOLEAN CopyString(HANDLE device, void* buffer, ULONG length,
                   std::string SimDeviceIdentity::*field) {
  const auto sim = TheSimBus().DeviceOfHandle(device);
  if (!sim || buffer == nullptr) return kFalse;
  const std::u16string text = Utf8ToUtf16(sim->Identity().*field);
  if (text.empty()) return kFalse;
  const std::size_t room = length / sizeof(WCHAR);
  const std::size_t units = std::min(text.size(), room);
  std::memcpy(buffer, text.data(), units * sizeof(WCHAR));
  if (units < room)
    std::memset(static_cast<char*>(buffer) + units * sizeof(WCHAR), 0, sizeof(WCHAR));
  return kTrue;
}

BOOLEAN SimGetManufacturerString(HANDLE device, void* buffer, ULONG length) {
  return CopyString(device, buffer, length, &SimDeviceIdentity::manufacturer);
}

BOOLEAN SimGetProductString(HANDLE device, void* buffer, ULONG length) {
  return CopyString(device, buffer, length, &SimDeviceIdentity::product);
}

BOOLEAN SimGetSerialNumberString(HANDLE device, void* buffer, ULONG length) {
  return CopyString(device, buffer, length, &SimDeviceIdentity::serialNumber);
}

BOOLEAN SimSetNumInputBuffers(HANDLE device, ULONG count) {
  if (!TheSimBus().DeviceOfHandle(device)) return kFalse;
  return count >= kMinInputBuffers && count <= kMaxInputBuffers ? kTrue : kFalse;
}

BOOLEAN SimGetPreparsedData(HANDLE device, winapi::PHIDP_PREPARSED_DATA* data) {
  const auto sim = TheSimBus().DeviceOfHandle(device);
  if (!sim || data == nullptr) return kFalse;
  *data = TheSimBus().CreatePreparsedData(*sim);
  return kTrue;
}

BOOLEAN SimFreePreparsedData(winapi::PHIDP_PREPARSED_DATA data) {
  return TheSimBus().FreePreparsedData(data) ? kTrue : kFalse;
}

winapi::NTSTATUS SimGetCaps(winapi::PHIDP_PREPARSED_DATA data, winapi::HIDP_CAPS* caps) {
  const auto found = TheSimBus().CapsOf(data);
  if (!found || caps == nullptr) return kHidpStatusInvalidPreparsedData;
  *caps = *found;
  return winapi::kHidpStatusSuccess;
}

// Answers with the device's current status, report ID first.
BOOLEAN SimGetInputReport(HANDLE device, void* buffer, ULONG length) {
  const auto sim = TheSimBus().DeviceOfHandle(device);
  if (!sim || buffer == nullptr || length < sim->Identity().inputReportLength) return kFalse;
  const THIDbuffer status = sim->StatusMessage();
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  bytes[0] = 0;
  std::memcpy(bytes + 1, status.data(), std::min<std::size_t>(status.size(), length - 1));
  return kTrue;
}

// --- setupapi.dll

HDEVINFO SimGetClassDevs(const GUID* class_guid, const WCHAR* /*enumerator*/,
                         winapi::HWND /*parent*/, DWORD flags) {
  const DWORD wanted = winapi::kDigcfPresent | winapi::kDigcfDeviceInterface;
  if (class_guid == nullptr || !SameGuid(*class_guid, kHidInterfaceClass) ||
      (flags & wanted) != wanted) {
    return winapi::kInvalidHandle;
  }
  return TheSimBus().CreateInterfaceSet();
}

BOOL SimEnumDeviceInterfaces(HDEVINFO set, winapi::SP_DEVINFO_DATA* /*info*/,
                             const GUID* class_guid, DWORD member_index,
                             winapi::SP_DEVICE_INTERFACE_DATA* data) {
  if (class_guid == nullptr || !SameGuid(*class_guid, kHidInterfaceClass) || data == nullptr ||
      data->cbSize != sizeof(winapi::SP_DEVICE_INTERFACE_DATA)) {
    return kFalse;
  }
  if (!TheSimBus().SetMember(set, member_index)) return kFalse;  // end of the set
  data->InterfaceClassGuid = kHidInterfaceClass;
  data->Flags = kInterfaceActive;
  data->Reserved = member_index;  // which member the detail call describes
  return kTrue;
}

// As Windows: a call without a buffer only reports the size and fails; the caller
// sets cbSize to the fixed part of the structure, and the path follows it.
BOOL SimGetDeviceInterfaceDetail(HDEVINFO set, winapi::SP_DEVICE_INTERFACE_DATA* data,
                                 winapi::SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail,
                                 DWORD detail_size, DWORD* required_size,
                                 winapi::SP_DEVINFO_DATA* info) {
  if (data == nullptr) return kFalse;
  const auto sim = TheSimBus().SetMember(set, data->Reserved);
  if (!sim) return kFalse;
  const std::u16string path = Utf8ToUtf16(sim->Identity().path);
  constexpr std::size_t kPathOffset =
      offsetof(winapi::SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
  const std::size_t path_bytes = (path.size() + 1) * sizeof(WCHAR);
  const auto needed = static_cast<DWORD>(kPathOffset + path_bytes);
  if (required_size != nullptr) *required_size = needed;
  if (detail == nullptr || detail_size < needed ||
      detail->cbSize != sizeof(winapi::SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
    return kFalse;
  }
  if (info != nullptr) {
    if (info->cbSize != sizeof(winapi::SP_DEVINFO_DATA)) return kFalse;
    info->ClassGuid = kHidInterfaceClass;
    info->DevInst = static_cast<DWORD>(data->Reserved + 1);
  }
  auto* bytes = reinterpret_cast<std::uint8_t*>(detail) + kPathOffset;
  std::memcpy(bytes, path.c_str(), path_bytes);
  return kTrue;
}

BOOL SimDestroyDeviceInfoList(HDEVINFO set) {
  return TheSimBus().DestroyInterfaceSet(set) ? kTrue : kFalse;
}

// --- kernel32

HANDLE SimCreateFile(const WCHAR* path, DWORD /*access*/, DWORD /*share*/, void* /*security*/,
                     DWORD disposition, DWORD /*flags*/, HANDLE /*template_file*/) {
  if (path == nullptr || disposition != winapi::kOpenExisting) return winapi::kInvalidHandle;
  return TheSimBus().OpenHandle(std::u16string_view(path));
}

BOOL SimCloseHandle(HANDLE handle) {
  return TheSimBus().CloseHandle(handle) ? kTrue : kFalse;
}

}  // namespace

// --- SimBus

SimBus::~SimBus() {
  Reset();
}

bool SimBus::Plug(std::shared_ptr<SimDevice> device) {
  {
    std::lock_guard lock(mutex_);
    const bool path_taken = std::any_of(devices_.begin(), devices_.end(), [&](const auto& d) {
      return d->Identity().path == device->Identity().path;
    });
    if (path_taken || !device->AttachTo(this)) return false;
    devices_.push_back(std::move(device));
  }
  NotifyChange();
  return true;
}

void SimBus::Unplug(const std::shared_ptr<SimDevice>& device) {
  {
    std::lock_guard lock(mutex_);
    const auto it = std::find(devices_.begin(), devices_.end(), device);
    if (it == devices_.end()) return;
    devices_.erase(it);
  }
  // The device's lock is never taken under the bus's: a device that unplugs itself
  // holds its own lock while it gives up its bus.
  device->Detach();
  NotifyChange();
}

void SimBus::Forget(const SimDevice* device) {
  {
    std::lock_guard lock(mutex_);
    std::erase_if(devices_, [&](const auto& d) { return d.get() == device; });
  }
  NotifyChange();
}

void SimBus::Reset() {
  std::vector<std::shared_ptr<SimDevice>> devices;
  {
    std::lock_guard lock(mutex_);
    devices.swap(devices_);
    listener_ = nullptr;
    handles_.clear();
    sets_.clear();
    preparsed_.clear();
  }
  for (const auto& device : devices) device->Detach();
}

std::shared_ptr<SimDevice> SimBus::Find(std::string_view path) const {
  std::lock_guard lock(mutex_);
  for (const auto& device : devices_) {
    if (device->Identity().path == path) return device;
  }
  return nullptr;
}

std::vector<std::shared_ptr<SimDevice>> SimBus::Devices() const {
  std::lock_guard lock(mutex_);
  return devices_;
}

void SimBus::SetChangeListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

void SimBus::NotifyChange() {
  std::function<void()> listener;
  {
    std::lock_guard lock(mutex_);
    listener = listener_;
  }
  if (listener) listener();
}

winapi::HANDLE SimBus::OpenHandle(std::u16string_view path) {
  const std::string wanted = Utf16ToUtf8(path);
  std::lock_guard lock(mutex_);
  for (const auto& device : devices_) {
    if (device->Identity().path != wanted) continue;
    const std::uintptr_t value = nextPseudoValue_;
    nextPseudoValue_ += 4;
    handles_.emplace(value, device);
    return FromPseudoValue(value);
  }
  return winapi::kInvalidHandle;
}

std::shared_ptr<SimDevice> SimBus::DeviceOfHandle(winapi::HANDLE handle) const {
  std::shared_ptr<SimDevice> device;
  {
    std::lock_guard lock(mutex_);
    const auto it = handles_.find(PseudoValue(handle));
    if (it == handles_.end()) return nullptr;
    device = it->second;
  }
  return device->IsPlugged() ? device : nullptr;
}

bool SimBus::CloseHandle(winapi::HANDLE handle) {
  std::lock_guard lock(mutex_);
  return handles_.erase(PseudoValue(handle)) == 1;
}

winapi::HDEVINFO SimBus::CreateInterfaceSet() {
  std::lock_guard lock(mutex_);
  const std::uintptr_t value = nextPseudoValue_;
  nextPseudoValue_ += 4;
  sets_.emplace(value, devices_);
  return FromPseudoValue(value);
}

std::shared_ptr<SimDevice> SimBus::SetMember(winapi::HDEVINFO set, std::size_t index) const {
  std::lock_guard lock(mutex_);
  const auto it = sets_.find(PseudoValue(set));
  if (it == sets_.end() || index >= it->second.size()) return nullptr;
  return it->second[index];
}

bool SimBus::DestroyInterfaceSet(winapi::HDEVINFO set) {
  std::lock_guard lock(mutex_);
  return sets_.erase(PseudoValue(set)) == 1;
}

winapi::PHIDP_PREPARSED_DATA SimBus::CreatePreparsedData(const SimDevice& device) {
  winapi::HIDP_CAPS caps{};
  caps.UsagePage = device.Identity().usagePage;
  caps.Usage = device.Identity().usage;
  caps.InputReportByteLength = device.Identity().inputReportLength;
  caps.OutputReportByteLength = device.Identity().outputReportLength;
  std::lock_guard lock(mutex_);
  const std::uintptr_t value = nextPseudoValue_;
  nextPseudoValue_ += 4;
  preparsed_.emplace(value, caps);
  return FromPseudoValue(value);
}

std::optional<winapi::HIDP_CAPS> SimBus::CapsOf(winapi::PHIDP_PREPARSED_DATA data) const {
  std::lock_guard lock(mutex_);
  const auto it = preparsed_.find(PseudoValue(data));
  if (it == preparsed_.end()) return std::nullopt;
  return it->second;
}

bool SimBus::FreePreparsedData(winapi::PHIDP_PREPARSED_DATA data) {
  std::lock_guard lock(mutex_);
  return preparsed_.erase(PseudoValue(data)) == 1;
}

std::size_t SimBus::OpenHandleCount() const {
  std::lock_guard lock(mutex_);
  return handles_.size();
}

std::size_t SimBus::OpenSetCount() const {
  std::lock_guard lock(mutex_);
  return sets_.size();
}

std::size_t SimBus::PreparsedDataCount() const {
  std::lock_guard lock(mutex_);
  return preparsed_.size();
}

SimBus& TheSimBus() {
  // Never destroyed: reader threads may still reach it while the process exits.
  static SimBus* const bus = new SimBus();
  return *bus;
}

// --- The function table

HidApi SimKernelApi() {
  HidApi api;
  api.CreateFileW = &SimCreateFile;
  api.CloseHandle = &SimCloseHandle;
  return api;
}

HidApi SimHidApi() {
  HidApi api = SimKernelApi();
  api.HidD_GetHidGuid = &SimGetHidGuid;
  api.HidD_GetAttributes = &SimGetAttributes;
  api.HidD_GetManufacturerString = &SimGetManufacturerString;
  api.HidD_GetProductString = &SimGetProductString;
  api.HidD_GetSerialNumberString = &SimGetSerialNumberString;
  api.HidD_SetNumInputBuffers = &SimSetNumInputBuffers;
  api.HidD_GetPreparsedData = &SimGetPreparsedData;
  api.HidD_FreePreparsedData = &SimFreePreparsedData;
  api.HidP_GetCaps = &SimGetCaps;
  api.HidD_GetInputReport = &SimGetInputReport;
  api.SetupDiGetClassDevsW = &SimGetClassDevs;
  api.SetupDiEnumDeviceInterfaces = &SimEnumDeviceInterfaces;
  api.SetupDiGetDeviceInterfaceDetailW = &SimGetDeviceInterfaceDetail;
  api.SetupDiDestroyDeviceInfoList = &SimDestroyDeviceInfoList;
  api.hidBound = true;
  api.setupApiBound = true;
  return api;
}

FunctionLookup SimFunctionLookup() {
  const HidApi api = SimHidApi();
  const auto entry = [](auto function) { return reinterpret_cast<void*>(function); };
  const std::unordered_map<std::string, void*> hid{
      {"HidD_GetHidGuid", entry(api.HidD_GetHidGuid)},
      {"HidD_GetAttributes", entry(api.HidD_GetAttributes)},
      {"HidD_GetManufacturerString", entry(api.HidD_GetManufacturerString)},
      {"HidD_GetProductString", entry(api.HidD_GetProductString)},
      {"HidD_GetSerialNumberString", entry(api.HidD_GetSerialNumberString)},
      {"HidD_SetNumInputBuffers", entry(api.HidD_SetNumInputBuffers)},
      {"HidD_GetPreparsedData", entry(api.HidD_GetPreparsedData)},
      {"HidD_FreePreparsedData", entry(api.HidD_FreePreparsedData)},
      {"HidP_GetCaps", entry(api.HidP_GetCaps)},
      {"HidD_GetInputReport", entry(api.HidD_GetInputReport)},
  };
  const std::unordered_map<std::string, void*> setup_api{
      {"SetupDiGetClassDevsW", entry(api.SetupDiGetClassDevsW)},
      {"SetupDiEnumDeviceInterfaces", entry(api.SetupDiEnumDeviceInterfaces)},
      {"SetupDiGetDeviceInterfaceDetailW", entry(api.SetupDiGetDeviceInterfaceDetailW)},
      {"SetupDiDestroyDeviceInfoList", entry(api.SetupDiDestroyDeviceInfoList)},
  };
  return [hid, setup_api](std::string_view library, std::string_view function) -> void* {
    const auto* table = library == kHidLibraryName        ? &hid
                        : library == kSetupApiLibraryName ? &setup_api
                                                          : nullptr;
    if (table == nullptr) return nullptr;
    const auto it = table->find(std::string(function));
    return it == table->end() ? nullptr : it->second;
  };
}

}  // namespace zek::sim
