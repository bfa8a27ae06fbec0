// The Windows HID calls answered from the simulated bus, walked the way discovery
// walks them.
#include "sim/sim_hid_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/utf.h"

namespace zek::sim {
namespace {

using winapi::HANDLE;

struct Listed {
  std::string path;
  std::uint16_t vid = 0, pid = 0, usagePage = 0, usage = 0, outputLength = 0, inputLength = 0;
  std::string manufacturer, product, serial;
  bool serialRead = false;
};

class SimHidApiTest : public ::testing::Test {
 protected:
  void SetUp() override { TheSimBus().Reset(); }
  void TearDown() override {
    EXPECT_EQ(TheSimBus().OpenHandleCount(), 0u);
    EXPECT_EQ(TheSimBus().OpenSetCount(), 0u);
    EXPECT_EQ(TheSimBus().PreparsedDataCount(), 0u);
    TheSimBus().Reset();
  }

  std::string ReadString(HANDLE handle, decltype(HidApi::HidD_GetProductString) get, bool* ok) {
    std::u16string buffer(512, u'\0');
    *ok = get(handle, buffer.data(), 1024) != 0;
    return *ok ? Utf16ToUtf8(buffer.c_str()) : std::string();
  }

  // Lists every interface the way discovery does, closing all it opens.
  std::vector<Listed> ListAll() {
    std::vector<Listed> listed;
    winapi::GUID guid{};
    api_.HidD_GetHidGuid(&guid);
    const winapi::HDEVINFO set = api_.SetupDiGetClassDevsW(
        &guid, nullptr, nullptr, winapi::kDigcfPresent | winapi::kDigcfDeviceInterface);
    EXPECT_NE(set, winapi::kInvalidHandle);
    for (winapi::DWORD index = 0;; ++index) {
      winapi::SP_DEVICE_INTERFACE_DATA data{};
      data.cbSize = sizeof(data);
      if (!api_.SetupDiEnumDeviceInterfaces(set, nullptr, &guid, index, &data)) break;
      winapi::DWORD size = 0;
      EXPECT_FALSE(api_.SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr));
      EXPECT_GT(size, 0u);
      std::vector<std::uint8_t> buffer(size);
      auto* detail = reinterpret_cast<winapi::SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
      detail->cbSize = sizeof(winapi::SP_DEVICE_INTERFACE_DETAIL_DATA_W);
      winapi::SP_DEVINFO_DATA info{};
      info.cbSize = sizeof(info);
      if (!api_.SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, &info)) {
        ADD_FAILURE() << "detail of member " << index;
        continue;
      }
      Listed item;
      item.path = Utf16ToUtf8(reinterpret_cast<const char16_t*>(buffer.data() + 4));
      const std::u16string path16 = Utf8ToUtf16(item.path);
      const HANDLE handle =
          api_.CreateFileW(path16.c_str(), winapi::kGenericRead | winapi::kGenericWrite,
                           winapi::kFileShareRead | winapi::kFileShareWrite, nullptr,
                           winapi::kOpenExisting, 0, nullptr);
      if (handle == winapi::kInvalidHandle) {
        listed.push_back(item);
        continue;
      }
      winapi::HIDD_ATTRIBUTES attributes{};
      attributes.Size = sizeof(attributes);
      EXPECT_TRUE(api_.HidD_GetAttributes(handle, &attributes));
      item.vid = attributes.VendorID;
      item.pid = attributes.ProductID;
      bool ok = false;
      item.manufacturer = ReadString(handle, api_.HidD_GetManufacturerString, &ok);
      item.product = ReadString(handle, api_.HidD_GetProductString, &ok);
      item.serial = ReadString(handle, api_.HidD_GetSerialNumberString, &item.serialRead);
      EXPECT_TRUE(api_.HidD_SetNumInputBuffers(handle, 64));
      winapi::PHIDP_PREPARSED_DATA preparsed = nullptr;
      EXPECT_TRUE(api_.HidD_GetPreparsedData(handle, &preparsed));
      winapi::HIDP_CAPS caps{};
      EXPECT_EQ(api_.HidP_GetCaps(preparsed, &caps), winapi::kHidpStatusSuccess);
      EXPECT_TRUE(api_.HidD_FreePreparsedData(preparsed));
      item.usagePage = caps.UsagePage;
      item.usage = caps.Usage;
      item.outputLength = caps.OutputReportByteLength;
      item.inputLength = caps.InputReportByteLength;
      EXPECT_TRUE(api_.CloseHandle(handle));
      listed.push_back(item);
    }
    EXPECT_TRUE(api_.SetupDiDestroyDeviceInfoList(set));
    return listed;
  }

  const HidApi api_ = SimHidApi();
};

TEST_F(SimHidApiTest, ListsPluggedDevicesInPlugOrderWithTheirIdentity) {
  const auto first = SimDevice::Create(1);
  const auto second = SimDevice::Create(2);
  SimDeviceIdentity keyboard = MakeSimIdentity(3);  // same VID/PID, another collection
  keyboard.usagePage = 0x0001;
  keyboard.usage = 0x0006;
  keyboard.serialNumber = "";  // no serial string: reading it fails
  ASSERT_TRUE(TheSimBus().Plug(first));
  ASSERT_TRUE(TheSimBus().Plug(second));
  ASSERT_TRUE(TheSimBus().Plug(std::make_shared<SimDevice>(keyboard)));

  const std::vector<Listed> listed = ListAll();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].path, first->Identity().path);
  EXPECT_EQ(listed[1].path, second->Identity().path);
  EXPECT_EQ(listed[0].vid, 0x1A86);
  EXPECT_EQ(listed[0].pid, 0x2107);
  EXPECT_EQ(listed[0].usagePage, 0xFF00);
  EXPECT_EQ(listed[0].usage, 1);
  EXPECT_EQ(listed[0].outputLength, 61);
  EXPECT_EQ(listed[0].inputLength, 61);
  EXPECT_EQ(listed[0].manufacturer, first->Identity().manufacturer);
  EXPECT_EQ(listed[0].product, first->Identity().product);
  EXPECT_EQ(listed[1].serial, second->Identity().serialNumber);
  EXPECT_TRUE(listed[1].serialRead);
  EXPECT_EQ(listed[2].usagePage, 0x0001);
  EXPECT_FALSE(listed[2].serialRead);
}

TEST_F(SimHidApiTest, UnpluggedDeviceLeavesTheListingAndItsHandlesFail) {
  const auto device = SimDevice::Create(1);
  ASSERT_TRUE(TheSimBus().Plug(device));
  const std::u16string path = Utf8ToUtf16(device->Identity().path);
  const HANDLE handle =
      api_.CreateFileW(path.c_str(), 0, 0, nullptr, winapi::kOpenExisting, 0, nullptr);
  ASSERT_NE(handle, winapi::kInvalidHandle);

  TheSimBus().Unplug(device);
  EXPECT_TRUE(ListAll().empty());
  winapi::HIDD_ATTRIBUTES attributes{};
  EXPECT_FALSE(api_.HidD_GetAttributes(handle, &attributes));
  EXPECT_EQ(api_.CreateFileW(path.c_str(), 0, 0, nullptr, winapi::kOpenExisting, 0, nullptr),
            winapi::kInvalidHandle);
  EXPECT_TRUE(api_.CloseHandle(handle));
  EXPECT_FALSE(api_.CloseHandle(handle)) << "a closed handle is unknown";
}

TEST_F(SimHidApiTest, StringsNeverRunPastTheBuffer) {
  SimDeviceIdentity identity = MakeSimIdentity(1);
  identity.product = std::string(600, 'p');
  ASSERT_TRUE(TheSimBus().Plug(std::make_shared<SimDevice>(identity)));
  const std::u16string path = Utf8ToUtf16(identity.path);
  const HANDLE handle =
      api_.CreateFileW(path.c_str(), 0, 0, nullptr, winapi::kOpenExisting, 0, nullptr);
  std::u16string buffer(20, u'#');
  ASSERT_TRUE(api_.HidD_GetProductString(handle, buffer.data(), 16));  // 8 code units
  EXPECT_EQ(buffer, std::u16string(8, u'p') + std::u16string(12, u'#'));
  EXPECT_TRUE(api_.CloseHandle(handle));
}

TEST_F(SimHidApiTest, RefusesCallsWindowsWouldRefuse) {
  ASSERT_TRUE(TheSimBus().Plug(SimDevice::Create(1)));
  winapi::GUID guid{};
  api_.HidD_GetHidGuid(&guid);
  winapi::GUID other = guid;
  other.Data1 ^= 1;
  EXPECT_EQ(api_.SetupDiGetClassDevsW(&other, nullptr, nullptr, 0x12), winapi::kInvalidHandle);

  const winapi::HDEVINFO set = api_.SetupDiGetClassDevsW(&guid, nullptr, nullptr, 0x12);
  winapi::SP_DEVICE_INTERFACE_DATA data{};
  EXPECT_FALSE(api_.SetupDiEnumDeviceInterfaces(set, nullptr, &guid, 0, &data)) << "cbSize unset";
  data.cbSize = sizeof(data);
  ASSERT_TRUE(api_.SetupDiEnumDeviceInterfaces(set, nullptr, &guid, 0, &data));
  EXPECT_FALSE(api_.SetupDiEnumDeviceInterfaces(set, nullptr, &guid, 1, &data));
  std::vector<std::uint8_t> buffer(1024);
  auto* detail = reinterpret_cast<winapi::SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
  detail->cbSize = static_cast<winapi::DWORD>(buffer.size());  // not the fixed part
  EXPECT_FALSE(api_.SetupDiGetDeviceInterfaceDetailW(set, &data, detail, 1024, nullptr, nullptr));
  detail->cbSize = sizeof(winapi::SP_DEVICE_INTERFACE_DETAIL_DATA_W);
  EXPECT_FALSE(api_.SetupDiGetDeviceInterfaceDetailW(set, &data, detail, 10, nullptr, nullptr))
      << "buffer too small";
  EXPECT_TRUE(api_.SetupDiDestroyDeviceInfoList(set));

  winapi::HIDP_CAPS caps{};
  int not_preparsed = 0;
  EXPECT_NE(api_.HidP_GetCaps(&not_preparsed, &caps), winapi::kHidpStatusSuccess);
}

TEST(SimFunctionLookup, FindsEveryFunctionByLibraryAndName) {
  const FunctionLookup lookup = SimFunctionLookup();
  const HidApi api = SimHidApi();
  EXPECT_EQ(lookup(kHidLibraryName, "HidP_GetCaps"), reinterpret_cast<void*>(api.HidP_GetCaps));
  EXPECT_EQ(lookup(kSetupApiLibraryName, "SetupDiGetClassDevsW"),
            reinterpret_cast<void*>(api.SetupDiGetClassDevsW));
  EXPECT_EQ(lookup(kHidLibraryName, "SetupDiGetClassDevsW"), nullptr) << "wrong library";
  EXPECT_EQ(lookup("kernel32.dll", "CreateFileW"), nullptr);
  for (const char* name :
       {"HidD_GetHidGuid", "HidD_GetAttributes", "HidD_GetManufacturerString",
        "HidD_GetProductString", "HidD_GetSerialNumberString", "HidD_SetNumInputBuffers",
        "HidD_GetPreparsedData", "HidD_FreePreparsedData", "HidP_GetCaps", "HidD_GetInputReport"}) {
    EXPECT_NE(lookup(kHidLibraryName, name), nullptr) << name;
  }
}

}  // namespace
}  // namespace zek::sim
