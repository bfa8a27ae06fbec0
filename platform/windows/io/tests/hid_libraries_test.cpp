// Discovery with the real hid.dll and setupapi.dll of Wine. Wine lists no panel
// device, so the result is empty; what it does list (its own virtual HID devices,
// the monitor) lets the size query, the detail call and the loop run for real.
#include "platform/windows/io/load_hid_api.h"

#include <windows.h>
// clang-format off: the SDK headers must follow windows.h.
#include <setupapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstring>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "core/hid_discovery.h"

namespace zek::win {
namespace {

// GUID_DEVINTERFACE_HID and GUID_DEVINTERFACE_MONITOR.
constexpr ::GUID kHidInterfaces = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
constexpr ::GUID kMonitorInterfaces = {
    0xE6F07B5F, 0xEE97, 0x4A90, {0xB0, 0x76, 0x33, 0xF5, 0x7B, 0xF4, 0xEA, 0xA7}};

// The interface paths of a class as the SDK's own declarations read them.
std::vector<std::u16string> InterfacePaths(const ::GUID& interface_class) {
  std::vector<std::u16string> paths;
  const HDEVINFO set = ::SetupDiGetClassDevsW(&interface_class, nullptr, nullptr,
                                              DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return paths;
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof(data);
  for (DWORD index = 0; ::SetupDiEnumDeviceInterfaces(set, nullptr, &interface_class, index, &data);
       ++index) {
    DWORD size = 0;
    ::SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr);
    auto buffer = std::make_unique<std::uint64_t[]>(size / sizeof(std::uint64_t) + 1);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.get());
    detail->cbSize = sizeof(*detail);
    if (::SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, nullptr)) {
      const auto* path = reinterpret_cast<const char16_t*>(detail->DevicePath);
      paths.emplace_back(path);
    }
  }
  ::SetupDiDestroyDeviceInfoList(set);
  return paths;
}

// Every path discovery opens, then the real open.
std::vector<std::u16string> g_opened;

winapi::HANDLE RecordingCreateFile(const winapi::WCHAR* path, winapi::DWORD access,
                                   winapi::DWORD share, void* security, winapi::DWORD disposition,
                                   winapi::DWORD flags, winapi::HANDLE template_file) {
  g_opened.emplace_back(path);
  return KernelFileCalls().CreateFileW(path, access, share, security, disposition, flags,
                                       template_file);
}

void MonitorInterfaceGuid(winapi::GUID* guid) {
  static_assert(sizeof(*guid) == sizeof(kMonitorInterfaces));
  std::memcpy(guid, &kMonitorInterfaces, sizeof(*guid));
}

std::wstring LowerCase(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

class HidLibrariesTest : public ::testing::Test {
 protected:
  void SetUp() override { g_opened.clear(); }
};

TEST_F(HidLibrariesTest, BindEveryFunctionOfBothLibraries) {
  HidLibraries libraries;
  const HidApi& api = libraries.Api();
  EXPECT_TRUE(api.hidBound);
  EXPECT_TRUE(api.setupApiBound);
  const void* functions[] = {
      reinterpret_cast<const void*>(api.HidD_GetHidGuid),
      reinterpret_cast<const void*>(api.HidD_GetAttributes),
      reinterpret_cast<const void*>(api.HidD_GetManufacturerString),
      reinterpret_cast<const void*>(api.HidD_GetProductString),
      reinterpret_cast<const void*>(api.HidD_GetSerialNumberString),
      reinterpret_cast<const void*>(api.HidD_SetNumInputBuffers),
      reinterpret_cast<const void*>(api.HidD_GetPreparsedData),
      reinterpret_cast<const void*>(api.HidD_FreePreparsedData),
      reinterpret_cast<const void*>(api.HidP_GetCaps),
      reinterpret_cast<const void*>(api.HidD_GetInputReport),
      reinterpret_cast<const void*>(api.SetupDiGetClassDevsW),
      reinterpret_cast<const void*>(api.SetupDiEnumDeviceInterfaces),
      reinterpret_cast<const void*>(api.SetupDiGetDeviceInterfaceDetailW),
      reinterpret_cast<const void*>(api.SetupDiDestroyDeviceInfoList),
      reinterpret_cast<const void*>(api.CreateFileW),
      reinterpret_cast<const void*>(api.CloseHandle),
  };
  for (std::size_t i = 0; i < std::size(functions); ++i) {
    EXPECT_NE(functions[i], nullptr) << "function " << i;
  }
}

TEST_F(HidLibrariesTest, LoadHidDllFromTheSystemDirectoryAndReleaseIt) {
  wchar_t system_directory[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(system_directory, MAX_PATH);
  ASSERT_GT(length, 0u);
  {
    HidLibraries libraries;
    const HMODULE hid = ::GetModuleHandleW(L"hid.dll");
    ASSERT_NE(hid, nullptr);
    wchar_t loaded_from[MAX_PATH];
    ASSERT_GT(::GetModuleFileNameW(hid, loaded_from, MAX_PATH), 0u);
    EXPECT_EQ(LowerCase(std::wstring(loaded_from).substr(0, length)),
              LowerCase(std::wstring(system_directory, length)));
  }
  EXPECT_EQ(::GetModuleHandleW(L"hid.dll"), nullptr);
}

TEST_F(HidLibrariesTest, DiscoveryOpensEveryHidInterfaceAndFindsNoPanelDevice) {
  HidLibraries libraries;
  HidApi api = libraries.Api();
  api.CreateFileW = RecordingCreateFile;

  EXPECT_TRUE(EnumHidDevices(api, kVendorUsagePage, kVendorUsage).empty());
  EXPECT_EQ(g_opened, InterfacePaths(kHidInterfaces));
}

TEST_F(HidLibrariesTest, DiscoveryWalksAnInterfaceClassWinePopulates) {
  const std::vector<std::u16string> monitors = InterfacePaths(kMonitorInterfaces);
  ASSERT_FALSE(monitors.empty());
  HidLibraries libraries;
  HidApi api = libraries.Api();
  api.HidD_GetHidGuid = MonitorInterfaceGuid;
  api.CreateFileW = RecordingCreateFile;

  EXPECT_TRUE(EnumHidDevices(api, kVendorUsagePage, kVendorUsage).empty());
  EXPECT_EQ(g_opened, monitors);
}

// Wine's own virtual HID devices carry their identity in their path
// ("…#vid_845e&pid_0001#…"); the attributes read through hid.dll must agree.
TEST_F(HidLibrariesTest, ReadTheIdentityOfWinesHidInterfaces) {
  const std::vector<std::u16string> paths = InterfacePaths(kHidInterfaces);
  if (paths.empty()) GTEST_SKIP() << "this Wine lists no HID interface";
  HidLibraries libraries;
  for (const std::u16string& path : paths) {
    const std::wstring wide(path.begin(), path.end());
    unsigned vid = 0;
    unsigned pid = 0;
    const std::size_t at = LowerCase(wide).find(L"vid_");
    ASSERT_NE(at, std::wstring::npos);
    ASSERT_EQ(std::swscanf(wide.c_str() + at + 4, L"%4x&pid_%4x", &vid, &pid), 2);

    const THIDdeviceInfo info = ReadHidDeviceInfo(libraries.Api(), path);
    EXPECT_EQ(info.VID, vid);
    EXPECT_EQ(info.PID, pid);
    EXPECT_NE(info.UsagePage, 0);
  }
}

}  // namespace
}  // namespace zek::win
