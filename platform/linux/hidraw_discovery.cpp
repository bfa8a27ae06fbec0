/*
 * Turns hidapi's enumeration into the engine's device records, keeping only the panel's vendor
 * collection. The enumerator lambda takes the hidapi process lock, walks hidapi's linked list,
 * copies each match into a record, and frees the list under the same lock.
 */
#include "platform/linux/hidraw_discovery.h"

#include <string>

#include "common/utf.h"
#include "protocol/hid_report.h"

namespace zek::lnx {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;
constexpr char32_t kLastCodePoint = 0x10FFFF;

// hidapi's strings are wchar_t, UTF-32 on Linux, as the device sent them: what is
// no code point becomes U+FFFD. Null means unreadable.
std::string Utf8Of(const wchar_t* text) {
  if (text == nullptr) return {};
  std::string utf8;
  for (; *text != L'\0'; ++text) {
    const auto c = static_cast<char32_t>(*text);
    // A lone surrogate such as 0xD800, or anything above 0x10FFFF, fails this test and is written
    // as U+FFFD.
    const bool valid = c <= kLastCodePoint && (c < kFirstSurrogate || c > kLastSurrogate);
    AppendUtf8(utf8, valid ? c : kReplacementCharacter);
  }
  return utf8;
}

THIDdeviceInfo RecordOf(const hid_device_info& d) {
  THIDdeviceInfo info;
  // A null path gives an empty SymLink rather than a string built from a null pointer.
  info.SymLink = d.path != nullptr ? d.path : "";
  info.UsagePage = d.usage_page;
  info.Usage = d.usage;
  info.BufferSize = kReportSize;
  info.BufferSizeIn = kReportSize;
  info.VID = d.vendor_id;
  info.PID = d.product_id;
  info.VersionNumber = d.release_number;
  info.ManufacturerString = Utf8Of(d.manufacturer_string);
  info.ProductString = Utf8Of(d.product_string);
  info.SerialNumberString = Utf8Of(d.serial_number);
  return info;
}

}  // namespace

DeviceEnumerator HidrawEnumerator(HidapiCalls calls) {
  return [calls] {
    THIDDeviceList list;
    // Without both function pointers, the result is an empty list rather than a call through null.
    if (calls.enumerate == nullptr || calls.free_enumeration == nullptr) return list;
    // This is the same lock HidrawPort::Open holds around open_path, so enumeration and opening
    // never run in hidapi at once.
    const std::unique_lock process_state = LockHidapiProcessState();
    hid_device_info* const all = calls.enumerate(kDeviceVendorId, kDeviceProductId);
    for (const hid_device_info* d = all; d != nullptr; d = d->next) {
      // hidapi filters by VID/PID only when asked for both; check everything.
      if (d->vendor_id != kDeviceVendorId || d->product_id != kDeviceProductId) continue;
      if (d->usage_page != kVendorUsagePage || d->usage != kVendorUsage) continue;
      list.push_back(RecordOf(*d));
    }
    // Every record has copied its strings by this point, so freeing the list leaves no dangling
    // pointers in the result.
    if (all != nullptr) calls.free_enumeration(all);
    return list;
  };
}

}  // namespace zek::lnx
