// A HidApi whose functions are plain functions over one static fake state: the
// interfaces the system lists, each with its identity, strings, capabilities and
// faults, and a record of how discovery called them. Reset it in every test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/hid_api.h"
#include "core/hid_discovery.h"

namespace zek::fakes {

struct FakeInterface {
  std::u16string path;
  std::uint16_t vid = kDeviceVendorId;
  std::uint16_t pid = kDeviceProductId;
  std::uint16_t version = 0x0100;
  std::uint16_t usagePage = kVendorUsagePage;
  std::uint16_t usage = kVendorUsage;
  std::uint16_t inputLength = 61;
  std::uint16_t outputLength = 61;
  std::u16string manufacturer = u"ZEK Works";
  std::u16string product = u"ZEK";
  std::u16string serial;

  // Faults.
  bool detailSizeZero = false;
  bool detailFails = false;
  bool openRefused = false;
  bool attributesFail = false;
  bool manufacturerFails = false;
  bool productFails = false;
  bool serialFails = false;
  bool preparsedFails = false;
  bool preparsedNull = false;
  bool capsFail = false;
};

struct FakeCreateFileCall {
  std::u16string path;
  winapi::DWORD access = 0;
  winapi::DWORD share = 0;
  bool security = false;
  winapi::DWORD disposition = 0;
  winapi::DWORD flags = 0;
  bool templateFile = false;
};

struct FakeHidApiState {
  std::vector<FakeInterface> interfaces;
  bool classDevsFails = false;

  // How discovery called the table.
  winapi::DWORD classDevsFlags = 0;
  bool classDevsGuidWasHid = false;
  bool classDevsEnumeratorOrParent = false;
  std::vector<winapi::DWORD> interfaceDataSizes;  // cbSize of each enumeration call
  std::vector<winapi::DWORD> detailSizes;         // cbSize of each detail passed in
  std::vector<winapi::DWORD> devinfoSizes;        // cbSize of the device information data
  std::vector<winapi::ULONG> stringBufferLengths;
  std::vector<winapi::ULONG> inputBufferCounts;
  std::vector<FakeCreateFileCall> opens;
  int handlesOpen = 0;  // opened and not yet closed
  int preparsedOutstanding = 0;
  int setsOutstanding = 0;
};

FakeHidApiState& FakeHidApi();
void ResetFakeHidApi();
// Every function set and both libraries bound.
HidApi MakeFakeHidApi();

}  // namespace zek::fakes
