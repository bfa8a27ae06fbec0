#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "common/utf.h"
#include "core/hid_discovery.h"
#include "core/tests/dirty_boolean.h"
#include "core/tests/fake_hid_api.h"

namespace zek {
namespace {

using fakes::FakeHidApi;
using fakes::FakeInterface;

FakeInterface Interface(const std::u16string& name) {
  FakeInterface iface;
  iface.path = u"\\\\?\\hid#vid_1a86&pid_2107&mi_01#" + name;
  iface.serial = u"SN-" + name;
  return iface;
}

class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override { fakes::ResetFakeHidApi(); }
  void ExpectEverythingReleased() const {
    EXPECT_EQ(FakeHidApi().handlesOpen, 0);
    EXPECT_EQ(FakeHidApi().preparsedOutstanding, 0);
    EXPECT_EQ(FakeHidApi().setsOutstanding, 0);
  }
  HidApi api_ = fakes::MakeFakeHidApi();
};

TEST_F(DiscoveryTest, NoHidInterfaceGivesAnEmptyList) {
  EXPECT_TRUE(EnumHidDevices(api_, kVendorUsagePage, kVendorUsage).empty());
  ExpectEverythingReleased();
}

TEST_F(DiscoveryTest, ListsMatchingInterfacesInSystemOrderWithEveryField) {
  FakeInterface first = Interface(u"1");
  first.outputLength = 65;  // differs from the input length so the two cannot be swapped
  first.inputLength = 33;
  first.version = 0x0213;
  FakeHidApi().interfaces = {first, Interface(u"2")};

  const THIDDeviceList list = EnumHidDevices(api_, kVendorUsagePage, kVendorUsage);

  ASSERT_EQ(list.size(), 2u);
  const THIDdeviceInfo& d = list[0];
  EXPECT_EQ(d.SymLink, "\\\\?\\hid#vid_1a86&pid_2107&mi_01#1");
  EXPECT_EQ(d.UsagePage, 0xFF00);
  EXPECT_EQ(d.Usage, 1);
  EXPECT_EQ(d.BufferSize, 65);
  EXPECT_EQ(d.BufferSizeIn, 33);
  EXPECT_EQ(d.Handle, kInvalidHandleValue);
  EXPECT_EQ(d.VID, 0x1A86);
  EXPECT_EQ(d.PID, 0x2107);
  EXPECT_EQ(d.VersionNumber, 0x0213);
  EXPECT_EQ(d.ManufacturerString, "ZEK Works");
  EXPECT_EQ(d.ProductString, "ZEK");
  EXPECT_EQ(d.SerialNumberString, "SN-1");
  EXPECT_EQ(list[1].SerialNumberString, "SN-2");
  EXPECT_EQ(list[1].Handle, kInvalidHandleValue);
  ExpectEverythingReleased();
}

TEST_F(DiscoveryTest, CallsTheSystemAsItRequires) {
  FakeHidApi().interfaces = {Interface(u"1")};
  EnumHidDevices(api_, kVendorUsagePage, kVendorUsage);
  const auto& s = FakeHidApi();

  EXPECT_EQ(s.classDevsFlags, 0x12u);  // DIGCF_PRESENT | DIGCF_DEVICEINTERFACE
  EXPECT_TRUE(s.classDevsGuidWasHid);
  EXPECT_FALSE(s.classDevsEnumeratorOrParent);
  // Index 0 found, index 1 ends the walk; both calls carry the record's size.
  EXPECT_EQ(s.interfaceDataSizes,
            std::vector<winapi::DWORD>(2, sizeof(winapi::SP_DEVICE_INTERFACE_DATA)));
  if constexpr (sizeof(void*) == 8) {
    // 64-bit: the fixed part of the detail is a DWORD and one WCHAR, aligned to 8.
    EXPECT_EQ(s.detailSizes, std::vector<winapi::DWORD>{8});
  }
  EXPECT_EQ(s.devinfoSizes, std::vector<winapi::DWORD>{sizeof(winapi::SP_DEVINFO_DATA)});
  EXPECT_EQ(s.stringBufferLengths, std::vector<winapi::ULONG>(3, 1024));
  EXPECT_EQ(s.inputBufferCounts, std::vector<winapi::ULONG>{64});
  ASSERT_EQ(s.opens.size(), 1u);
  const fakes::FakeCreateFileCall& open = s.opens[0];
  EXPECT_EQ(open.path, Interface(u"1").path);
  EXPECT_EQ(open.access, 0xC0000000u);  // GENERIC_READ | GENERIC_WRITE
  EXPECT_EQ(open.share, 0x3u);          // FILE_SHARE_READ | FILE_SHARE_WRITE
  EXPECT_EQ(open.disposition, 3u);      // OPEN_EXISTING
  EXPECT_EQ(open.flags, 0u);            // not overlapped
  EXPECT_FALSE(open.security);
  EXPECT_FALSE(open.templateFile);
}

TEST_F(DiscoveryTest, ReadHidDeviceInfoOfAPathThatCannotBeOpenedHoldsOnlyThePath) {
  const THIDdeviceInfo info = ReadHidDeviceInfo(api_, u"\\\\?\\hid#nothing-here");
  EXPECT_EQ(info.SymLink, "\\\\?\\hid#nothing-here");
  EXPECT_EQ(info.VID, 0);
  EXPECT_EQ(info.PID, 0);
  EXPECT_EQ(info.UsagePage, 0);
  EXPECT_EQ(info.BufferSize, 0);
  EXPECT_TRUE(info.SerialNumberString.empty());
}

// hid.dll answers BOOLEAN: a failure whose return register has bits set above the
// low byte is still a failure, and the identity it wrote is not taken.
TEST_F(DiscoveryTest, AttributesFailureWithBitsSetAboveTheByteIsAFailure) {
  api_.HidD_GetAttributes = fakes::DirtyFalseGetAttributes();
  if (api_.HidD_GetAttributes == nullptr) GTEST_SKIP() << "the fake is x86-64 assembly";
  FakeHidApi().interfaces = {Interface(u"F")};

  const THIDdeviceInfo info = ReadHidDeviceInfo(api_, FakeHidApi().interfaces[0].path);
  EXPECT_EQ(info.VID, 0);
  EXPECT_EQ(info.PID, 0);
  EXPECT_EQ(info.SerialNumberString, "SN-F");  // the rest of the reading went on
  EXPECT_TRUE(EnumHidDevices(api_, kVendorUsagePage, kVendorUsage).empty());
  ExpectEverythingReleased();
}

// Every way discovery can fail. The faulty interface F comes before a good one G,
// so each row also shows that the walk goes on after a failure.
enum class Outcome {
  kNothing,       // the whole enumeration yields nothing
  kOnlyGood,      // F is left out
  kFaultyListed,  // F is listed, with the strings below
};

struct FailureCase {
  const char* name;
  void (*fault)(FakeInterface& f, HidApi& api);
  Outcome outcome;
  std::u16string manufacturer = u"ZEK Works";
  std::u16string product = u"ZEK";
  std::u16string serial = u"SN-F";
};

const std::u16string k511Units(511, u'P');
const std::u16string k512Units(512, u'Q');

const FailureCase kFailureCases[] = {
    {"HidLibraryMissing", [](FakeInterface&, HidApi& api) { api.hidBound = false; },
     Outcome::kNothing},
    {"SetupApiMissing", [](FakeInterface&, HidApi& api) { api.setupApiBound = false; },
     Outcome::kNothing},
    {"SetNotBuilt", [](FakeInterface&, HidApi&) { FakeHidApi().classDevsFails = true; },
     Outcome::kNothing},
    {"DetailSizeZero", [](FakeInterface& f, HidApi&) { f.detailSizeZero = true; },
     Outcome::kOnlyGood},
    {"DetailUnreadable", [](FakeInterface& f, HidApi&) { f.detailFails = true; },
     Outcome::kOnlyGood},
    {"OpenRefused", [](FakeInterface& f, HidApi&) { f.openRefused = true; }, Outcome::kOnlyGood},
    {"AttributesUnreadable", [](FakeInterface& f, HidApi&) { f.attributesFail = true; },
     Outcome::kOnlyGood},
    {"PreparsedDataUnreadable", [](FakeInterface& f, HidApi&) { f.preparsedFails = true; },
     Outcome::kOnlyGood},
    {"PreparsedDataAbsent", [](FakeInterface& f, HidApi&) { f.preparsedNull = true; },
     Outcome::kOnlyGood},
    {"CapabilitiesUnreadable", [](FakeInterface& f, HidApi&) { f.capsFail = true; },
     Outcome::kOnlyGood},
    {"OtherVendorId", [](FakeInterface& f, HidApi&) { f.vid = 0x1A87; }, Outcome::kOnlyGood},
    {"OtherProductId", [](FakeInterface& f, HidApi&) { f.pid = 0x2106; }, Outcome::kOnlyGood},
    {"KeyboardCollection", [](FakeInterface& f, HidApi&) { f.usagePage = 0x0001; },
     Outcome::kOnlyGood},
    {"OtherUsage", [](FakeInterface& f, HidApi&) { f.usage = 2; }, Outcome::kOnlyGood},
    {"ManufacturerUnreadable", [](FakeInterface& f, HidApi&) { f.manufacturerFails = true; },
     Outcome::kFaultyListed, u""},
    {"ProductUnreadable", [](FakeInterface& f, HidApi&) { f.productFails = true; },
     Outcome::kFaultyListed, u"ZEK Works", u""},
    {"SerialUnreadable", [](FakeInterface& f, HidApi&) { f.serialFails = true; },
     Outcome::kFaultyListed, u"ZEK Works", u"ZEK", u""},
    {"Product511Units", [](FakeInterface& f, HidApi&) { f.product = k511Units; },
     Outcome::kFaultyListed, u"ZEK Works", k511Units},
    // The whole buffer without a terminator: taken up to the buffer's end, no further.
    {"Product512UnitsUnterminated", [](FakeInterface& f, HidApi&) { f.product = k512Units; },
     Outcome::kFaultyListed, u"ZEK Works", k512Units},
};

class DiscoveryFailureTest : public ::testing::TestWithParam<FailureCase> {
 protected:
  void SetUp() override { fakes::ResetFakeHidApi(); }
};

TEST_P(DiscoveryFailureTest, OnlyShortensTheList) {
  const FailureCase& c = GetParam();
  HidApi api = fakes::MakeFakeHidApi();
  FakeInterface faulty = Interface(u"F");
  c.fault(faulty, api);
  FakeHidApi().interfaces = {faulty, Interface(u"G")};

  const THIDDeviceList list = EnumHidDevices(api, kVendorUsagePage, kVendorUsage);

  std::vector<std::string> serials;
  for (const THIDdeviceInfo& d : list) serials.push_back(d.SerialNumberString);
  switch (c.outcome) {
    case Outcome::kNothing:
      EXPECT_TRUE(list.empty());
      break;
    case Outcome::kOnlyGood:
      EXPECT_EQ(serials, std::vector<std::string>{"SN-G"});
      break;
    case Outcome::kFaultyListed:
      ASSERT_EQ(list.size(), 2u);
      EXPECT_EQ(list[0].ManufacturerString, Utf16ToUtf8(c.manufacturer));
      EXPECT_EQ(list[0].ProductString, Utf16ToUtf8(c.product));
      EXPECT_EQ(list[0].SerialNumberString, Utf16ToUtf8(c.serial));
      EXPECT_EQ(list[1].SerialNumberString, "SN-G");
      break;
  }
  EXPECT_EQ(FakeHidApi().handlesOpen, 0);
  EXPECT_EQ(FakeHidApi().preparsedOutstanding, 0);
  EXPECT_EQ(FakeHidApi().setsOutstanding, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryFailurePath, DiscoveryFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zek
