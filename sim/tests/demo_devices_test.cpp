#include "sim/demo_devices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/texts.h"

namespace zek::sim {
namespace {

struct OptionsCase {
  const char* name;
  std::vector<std::string> args;
  int devices;        // when accepted
  std::string error;  // when refused
};

std::string BadCount(const std::string& value) {
  return std::string(texts::kDemoBadDeviceCount) + value;
}
std::string BadArgument(const std::string& arg) {
  return std::string(texts::kDemoBadArgument) + arg;
}

const OptionsCase kOptionsCases[] = {
    {"NothingGivesTwo", {}, 2, ""},
    {"One", {"--devices", "1"}, 1, ""},
    {"ThirtyTwo", {"--devices", "32"}, 32, ""},
    {"LeadingZero", {"--devices", "007"}, 7, ""},
    {"Zero", {"--devices", "0"}, 0, BadCount("0")},
    {"ThirtyThree", {"--devices", "33"}, 0, BadCount("33")},
    {"Negative", {"--devices", "-2"}, 0, BadCount("-2")},
    {"Plus", {"--devices", "+2"}, 0, BadCount("+2")},
    {"Hex", {"--devices", "0x10"}, 0, BadCount("0x10")},
    {"Trailing", {"--devices", "4x"}, 0, BadCount("4x")},
    {"Space", {"--devices", " 4"}, 0, BadCount(" 4")},
    {"Huge", {"--devices", "99999999999999999999"}, 0, BadCount("99999999999999999999")},
    {"Empty", {"--devices", ""}, 0, BadCount("")},
    {"Missing", {"--devices"}, 0, BadCount("")},
    {"Twice", {"--devices", "3", "--devices", "4"}, 0, BadArgument("--devices")},
    {"Unknown", {"--device", "3"}, 0, BadArgument("--device")},
    {"Stray", {"--devices", "3", "extra"}, 0, BadArgument("extra")},
};

class DemoOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(DemoOptionsTest, AcceptsOneToThirtyTwoDevicesAndRefusesTheRest) {
  const OptionsCase& c = GetParam();
  std::string error;
  const auto options = ParseDemoOptions(c.args, error);
  if (c.error.empty()) {
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->devices, c.devices);
  } else {
    EXPECT_FALSE(options.has_value());
    EXPECT_EQ(error, c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DemoOptionsTest, ::testing::ValuesIn(kOptionsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DemoDevicesTest, EveryDeviceHasItsOwnSerialAndNumberedName) {
  const auto devices = MakeDemoDevices(kDemoMaxDevices);
  ASSERT_EQ(devices.size(), static_cast<std::size_t>(kDemoMaxDevices));
  EXPECT_EQ(devices[0]->Settings().bleName, "ZEK-SIM-01");
  EXPECT_EQ(devices[31]->Settings().bleName, "ZEK-SIM-32");
  for (std::size_t i = 0; i < devices.size(); ++i) {
    for (std::size_t j = i + 1; j < devices.size(); ++j) {
      EXPECT_NE(devices[i]->Settings().bleName, devices[j]->Settings().bleName);
      EXPECT_NE(devices[i]->Identity().serialNumber, devices[j]->Identity().serialNumber);
    }
  }
  // The first two start as the demo's two devices always did.
  EXPECT_EQ(devices[0]->Slot(0), (SimSlot{SlotLink::Connected, -58}));
  EXPECT_EQ(devices[0]->Slot(1), (SimSlot{SlotLink::Connecting, 0}));
  EXPECT_EQ(devices[1]->Slot(2), (SimSlot{SlotLink::Connected, -71}));
}

TEST(DemoDevicesTest, MonitorShowsOneLinePerHostLedByTheSerial) {
  const auto devices = MakeDemoDevices(2);
  const std::string text = DescribeHosts(devices);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), 2u * kSimSlotCount);
  // Golden: a host that has been told nothing.
  EXPECT_EQ(lines[0],
            std::string(texts::kDemoDevice) + "ZEKSIM0001 " + std::string(texts::kDemoSlot) +
                "0: " + std::string(texts::kDemoKeys) + "[] " + std::string(texts::kDemoModifiers) +
                "00  " + std::string(texts::kDemoPointer) + "(0, 0) " +
                std::string(texts::kDemoButtons) + "00 " + std::string(texts::kDemoWheel) + "0  " +
                std::string(texts::kDemoTouch) + std::string(texts::kDemoTouchUp) + "(0, 0)  " +
                std::string(texts::kDemoMediaKey) + "-");
  EXPECT_EQ(lines[5].rfind(std::string(texts::kDemoDevice) + "ZEKSIM0002 " +
                               std::string(texts::kDemoSlot) + "2: ",
                           0),
            0u);
}

}  // namespace
}  // namespace zek::sim
