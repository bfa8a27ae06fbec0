#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/hid_api.h"

namespace zek {
namespace {

// Every function each library must provide.
const std::vector<std::string> kHidFunctions = {
    "HidD_GetHidGuid",       "HidD_GetAttributes",         "HidD_GetManufacturerString",
    "HidD_GetProductString", "HidD_GetSerialNumberString", "HidD_SetNumInputBuffers",
    "HidD_GetPreparsedData", "HidD_FreePreparsedData",     "HidP_GetCaps",
    "HidD_GetInputReport"};
const std::vector<std::string> kSetupApiFunctions = {
    "SetupDiGetClassDevsW", "SetupDiEnumDeviceInterfaces", "SetupDiGetDeviceInterfaceDetailW",
    "SetupDiDestroyDeviceInfoList"};

// Gives each function a distinct non-null address unless its name is missing.
struct Lookup {
  std::set<std::string> missing;
  std::string missingLibrary;
  std::vector<std::pair<std::string, std::string>> asked;

  FunctionLookup Function() {
    return [this](std::string_view library, std::string_view name) -> void* {
      asked.emplace_back(std::string(library), std::string(name));
      if (library == missingLibrary || missing.contains(std::string(name))) return nullptr;
      static char addresses[64];
      return &addresses[asked.size() % 64];
    };
  }
};

void ExpectHid(const HidApi& api, bool bound) {
  EXPECT_EQ(api.hidBound, bound);
  EXPECT_EQ(api.HidD_GetHidGuid != nullptr, bound);
  EXPECT_EQ(api.HidD_GetAttributes != nullptr, bound);
  EXPECT_EQ(api.HidD_GetManufacturerString != nullptr, bound);
  EXPECT_EQ(api.HidD_GetProductString != nullptr, bound);
  EXPECT_EQ(api.HidD_GetSerialNumberString != nullptr, bound);
  EXPECT_EQ(api.HidD_SetNumInputBuffers != nullptr, bound);
  EXPECT_EQ(api.HidD_GetPreparsedData != nullptr, bound);
  EXPECT_EQ(api.HidD_FreePreparsedData != nullptr, bound);
  EXPECT_EQ(api.HidP_GetCaps != nullptr, bound);
  EXPECT_EQ(api.HidD_GetInputReport != nullptr, bound);
}

void ExpectSetupApi(const HidApi& api, bool bound) {
  EXPECT_EQ(api.setupApiBound, bound);
  EXPECT_EQ(api.SetupDiGetClassDevsW != nullptr, bound);
  EXPECT_EQ(api.SetupDiEnumDeviceInterfaces != nullptr, bound);
  EXPECT_EQ(api.SetupDiGetDeviceInterfaceDetailW != nullptr, bound);
  EXPECT_EQ(api.SetupDiDestroyDeviceInfoList != nullptr, bound);
}

winapi::BOOL CloseStub(winapi::HANDLE) {
  return 1;
}

TEST(BindHidApiTest, BindsBothLibrariesByTheirNamesAndKeepsTheKernelCalls) {
  Lookup lookup;
  HidApi kernel;
  kernel.CloseHandle = CloseStub;
  const HidApi api = BindHidApi(lookup.Function(), kernel);
  ExpectHid(api, true);
  ExpectSetupApi(api, true);
  EXPECT_EQ(api.CloseHandle, CloseStub);
  for (const std::string& name : kHidFunctions) {
    EXPECT_NE(std::find(lookup.asked.begin(), lookup.asked.end(),
                        std::pair{std::string("HID.dll"), name}),
              lookup.asked.end())
        << name;
  }
  for (const std::string& name : kSetupApiFunctions) {
    EXPECT_NE(std::find(lookup.asked.begin(), lookup.asked.end(),
                        std::pair{std::string("SetupApi.dll"), name}),
              lookup.asked.end())
        << name;
  }
}

// One missing function leaves its whole library unbound and the other one bound.
TEST(BindHidApiTest, EachMissingFunctionUnbindsOnlyItsLibrary) {
  for (const std::string& name : kHidFunctions) {
    SCOPED_TRACE(name);
    Lookup lookup;
    lookup.missing = {name};
    const HidApi api = BindHidApi(lookup.Function(), HidApi{});
    ExpectHid(api, false);
    ExpectSetupApi(api, true);
  }
  for (const std::string& name : kSetupApiFunctions) {
    SCOPED_TRACE(name);
    Lookup lookup;
    lookup.missing = {name};
    const HidApi api = BindHidApi(lookup.Function(), HidApi{});
    ExpectHid(api, true);
    ExpectSetupApi(api, false);
  }
}

TEST(BindHidApiTest, AMissingLibraryIsUnbound) {
  for (const char* library : {"HID.dll", "SetupApi.dll"}) {
    SCOPED_TRACE(library);
    Lookup lookup;
    lookup.missingLibrary = library;
    const HidApi api = BindHidApi(lookup.Function(), HidApi{});
    ExpectHid(api, library != std::string("HID.dll"));
    ExpectSetupApi(api, library != std::string("SetupApi.dll"));
  }
}

}  // namespace
}  // namespace zek
