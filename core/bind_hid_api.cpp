#include <string_view>

#include "core/hid_api.h"

namespace zek {
namespace {

// Looks up the functions of one library into a scratch copy of the table, which is
// taken only when every one of them was found.
class LibraryBinder {
 public:
  LibraryBinder(const FunctionLookup& lookup, std::string_view library)
      : lookup_(lookup), library_(library) {}

  template <typename Function>
  void Bind(std::string_view name, Function& slot) {
    void* address = lookup_(library_, name);
    if (address == nullptr) complete_ = false;
    slot = reinterpret_cast<Function>(address);
  }
  bool Complete() const { return complete_; }

 private:
  const FunctionLookup& lookup_;
  std::string_view library_;
  bool complete_ = true;
};

void BindHid(const FunctionLookup& lookup, HidApi& api) {
  HidApi bound = api;
  LibraryBinder hid(lookup, kHidLibraryName);
  hid.Bind("HidD_GetHidGuid", bound.HidD_GetHidGuid);
  hid.Bind("HidD_GetAttributes", bound.HidD_GetAttributes);
  hid.Bind("HidD_GetManufacturerString", bound.HidD_GetManufacturerString);
  hid.Bind("HidD_GetProductString", bound.HidD_GetProductString);
  hid.Bind("HidD_GetSerialNumberString", bound.HidD_GetSerialNumberString);
  hid.Bind("HidD_SetNumInputBuffers", bound.HidD_SetNumInputBuffers);
  hid.Bind("HidD_GetPreparsedData", bound.HidD_GetPreparsedData);
  hid.Bind("HidD_FreePreparsedData", bound.HidD_FreePreparsedData);
  hid.Bind("HidP_GetCaps", bound.HidP_GetCaps);
  hid.Bind("HidD_GetInputReport", bound.HidD_GetInputReport);
  if (!hid.Complete()) return;
  bound.hidBound = true;
  api = bound;
}

void BindSetupApi(const FunctionLookup& lookup, HidApi& api) {
  HidApi bound = api;
  LibraryBinder setup(lookup, kSetupApiLibraryName);
  setup.Bind("SetupDiGetClassDevsW", bound.SetupDiGetClassDevsW);
  setup.Bind("SetupDiEnumDeviceInterfaces", bound.SetupDiEnumDeviceInterfaces);
  setup.Bind("SetupDiGetDeviceInterfaceDetailW", bound.SetupDiGetDeviceInterfaceDetailW);
  setup.Bind("SetupDiDestroyDeviceInfoList", bound.SetupDiDestroyDeviceInfoList);
  if (!setup.Complete()) return;
  bound.setupApiBound = true;
  api = bound;
}

}  // namespace

HidApi BindHidApi(const FunctionLookup& lookup, const HidApi& kernel) {
  HidApi api;
  api.CreateFileW = kernel.CreateFileW;
  api.CloseHandle = kernel.CloseHandle;
  if (lookup) {
    BindHid(lookup, api);
    BindSetupApi(lookup, api);
  }
  return api;
}

}  // namespace zek
