// Compile-time proof that the HidApi table, declared with our own types so that the
// portable core builds anywhere, calls hid.dll, SetupAPI and kernel32 the way the
// SDK declares them: every function pointer type of the table against the type of
// the SDK function it is bound to, and every structure it passes against the SDK's.
#include <windows.h>

// clang-format off: the SDK headers must follow windows.h; hidsdi.h brings hidpi.h.
#include <hidsdi.h>
#include <setupapi.h>
// clang-format on

#include <cstddef>
#include <type_traits>

#include "core/hid_api.h"

namespace zek::win {
namespace {

// Two types pass the same way across the x64 calling convention: identical types;
// integers of the same width and signedness (our DWORD is unsigned int where the
// SDK's is unsigned long); pointers to such types with the same constness; the
// structure pairs listed below; and functions whose results and parameters do.
template <typename Ours, typename Sdk>
struct AbiSame : std::is_same<Ours, Sdk> {};

template <typename Ours, typename Sdk>
requires(std::is_integral_v<Ours>&& std::is_integral_v<Sdk> &&
         !std::is_same_v<Ours, Sdk>) struct AbiSame<Ours, Sdk>
    : std::bool_constant<sizeof(Ours) == sizeof(Sdk) &&
                         std::is_signed_v<Ours> == std::is_signed_v<Sdk>> {
};

template <typename Ours, typename Sdk>
struct AbiSame<Ours*, Sdk*>
    : std::bool_constant<std::is_const_v<Ours> == std::is_const_v<Sdk> &&
                         AbiSame<std::remove_cv_t<Ours>, std::remove_cv_t<Sdk>>::value> {};

template <typename OursResult, typename... OursParameters, typename SdkResult,
          typename... SdkParameters>
struct AbiSame<OursResult(OursParameters...), SdkResult(SdkParameters...)> {
  static constexpr bool Parameters() {
    if constexpr (sizeof...(OursParameters) != sizeof...(SdkParameters)) {
      return false;
    } else {
      return (AbiSame<OursParameters, SdkParameters>::value && ...);
    }
  }
  static constexpr bool value = AbiSame<OursResult, SdkResult>::value && Parameters();
};

// Opaque handles: our untyped pointer for the SDK's pointer to an undefined structure.
template <>
struct AbiSame<void, std::remove_pointer_t<::HWND>> : std::true_type {};
template <>
struct AbiSame<void, std::remove_pointer_t<::PHIDP_PREPARSED_DATA>> : std::true_type {};
// Passed through as given (always null).
template <>
struct AbiSame<void, ::SECURITY_ATTRIBUTES> : std::true_type {};

// Structures: the pair is declared the same here, and its layout is checked below.
#define ZEK_SAME_STRUCTURE(name) \
  template <>                    \
  struct AbiSame<winapi::name, ::name> : std::true_type {}
ZEK_SAME_STRUCTURE(GUID);
ZEK_SAME_STRUCTURE(SP_DEVICE_INTERFACE_DATA);
ZEK_SAME_STRUCTURE(SP_DEVINFO_DATA);
ZEK_SAME_STRUCTURE(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
ZEK_SAME_STRUCTURE(HIDD_ATTRIBUTES);
ZEK_SAME_STRUCTURE(HIDP_CAPS);
#undef ZEK_SAME_STRUCTURE

// The relation itself, on cases where it must answer no.
static_assert(!AbiSame<int (*)(void*), BOOLEAN (*)(void*)>::value, "BOOL is not BOOLEAN");
static_assert(!AbiSame<const char16_t*, wchar_t*>::value, "constness differs");
static_assert(!AbiSame<int(void*), int(void*, int)>::value, "parameter count differs");
static_assert(!AbiSame<unsigned int, int>::value, "signedness differs");

#define ZEK_CHECK_SIGNATURE(function)                                         \
  static_assert(AbiSame<std::remove_pointer_t<decltype(HidApi::function)>,    \
                        std::remove_pointer_t<decltype(&::function)>>::value, \
                #function " in the table is not declared as the SDK declares it")
ZEK_CHECK_SIGNATURE(HidD_GetHidGuid);
ZEK_CHECK_SIGNATURE(HidD_GetAttributes);
ZEK_CHECK_SIGNATURE(HidD_GetManufacturerString);
ZEK_CHECK_SIGNATURE(HidD_GetProductString);
ZEK_CHECK_SIGNATURE(HidD_GetSerialNumberString);
ZEK_CHECK_SIGNATURE(HidD_SetNumInputBuffers);
ZEK_CHECK_SIGNATURE(HidD_GetPreparsedData);
ZEK_CHECK_SIGNATURE(HidD_FreePreparsedData);
ZEK_CHECK_SIGNATURE(HidP_GetCaps);
ZEK_CHECK_SIGNATURE(HidD_GetInputReport);
ZEK_CHECK_SIGNATURE(SetupDiGetClassDevsW);
ZEK_CHECK_SIGNATURE(SetupDiEnumDeviceInterfaces);
ZEK_CHECK_SIGNATURE(SetupDiGetDeviceInterfaceDetailW);
ZEK_CHECK_SIGNATURE(SetupDiDestroyDeviceInfoList);
ZEK_CHECK_SIGNATURE(CreateFileW);
ZEK_CHECK_SIGNATURE(CloseHandle);
#undef ZEK_CHECK_SIGNATURE

static_assert(sizeof(winapi::BOOLEAN) == sizeof(::BOOLEAN));

// The structures' layouts on x64.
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

// The flags and codes the table's users pass.
static_assert(winapi::kHidpStatusSuccess == HIDP_STATUS_SUCCESS);
static_assert(winapi::kDigcfPresent == DIGCF_PRESENT);
static_assert(winapi::kDigcfDeviceInterface == DIGCF_DEVICEINTERFACE);
static_assert(winapi::kGenericRead == GENERIC_READ && winapi::kGenericWrite == GENERIC_WRITE);
static_assert(winapi::kFileShareRead == FILE_SHARE_READ);
static_assert(winapi::kFileShareWrite == FILE_SHARE_WRITE);
static_assert(winapi::kOpenExisting == OPEN_EXISTING);

}  // namespace
}  // namespace zek::win
