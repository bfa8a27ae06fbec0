// A device's texts beyond its node text, as tables: the slot summary, the compact
// row, the tooltip and the selected device's serial.
#include "ui/device_rows.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "core/hid_thread.h"

namespace zek {
namespace {

constexpr std::string_view kSerial = "ZEKSIM0001";

struct SlotState {
  bool connected;
  bool secured;
  std::int32_t rssi;
};

// A device with `subs` slots; served: it has a reader, which these texts only test
// for presence (an owner-less pointer, never used).
TDevPara Device(bool served, std::int32_t subs, std::array<SlotState, kSlotCount> slots) {
  static std::byte reader_stand_in;
  TDevPara entry;
  if (served) {
    entry.thread = std::shared_ptr<THIDthread>(std::shared_ptr<void>(),
                                               reinterpret_cast<THIDthread*>(&reader_stand_in));
  }
  entry.subs = subs;
  for (std::size_t k = 0; k < slots.size(); ++k) {
    entry.connected[k] = slots[k].connected;
    entry.secured[k] = slots[k].secured;
    entry.rssi[k] = slots[k].rssi;
  }
  return entry;
}

constexpr SlotState kUp{true, true, -60};
constexpr SlotState kJoining{true, false, 0};
constexpr SlotState kIdle{false, false, 0};

struct RowCase {
  const char* name;
  bool served;
  std::int32_t subs;
  std::array<SlotState, kSlotCount> slots;
  const char* node_text;
  const char* summary;
  const char* row;
  const char* selected_serial;
};

const RowCase kRowCases[] = {
    {"RenamedTwoOfThree",
     true,
     3,
     {kUp, kJoining, kIdle},
     "机架1-03",
     "主机 2/3",
     "机架1-03  ZEKSIM0001  主机 2/3",
     "序列号：ZEKSIM0001"},
    {"DefaultNameCarriesTheSerial",
     true,
     3,
     {kIdle, kIdle, kIdle},
     "ZEK-ZEKSIM0001",
     "主机 0/3",
     "ZEK-ZEKSIM0001  主机 0/3",
     ""},
    {"BeforeTheConfigAnswerProductAndSerial",
     true,
     0,
     {kUp, kUp, kUp},
     "ZEK HID-ZEKSIM0001",
     "主机 0/0",
     "ZEK HID-ZEKSIM0001  主机 0/0",
     ""},
    {"OnlySlotsInUseCount",
     true,
     1,
     {kUp, kUp, kUp},
     "SIM-1",
     "主机 1/1",
     "SIM-1  ZEKSIM0001  主机 1/1",
     "序列号：ZEKSIM0001"},
    {"NotServed",
     false,
     3,
     {kUp, kUp, kUp},
     "SIM-1",
     "未运行",
     "SIM-1  ZEKSIM0001  未运行",
     "序列号：ZEKSIM0001"},
};

class DeviceRowsTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(DeviceRowsTest, SummaryRowAndSelectedSerial) {
  const RowCase& c = GetParam();
  const TDevPara entry = Device(c.served, c.subs, c.slots);
  EXPECT_EQ(SlotSummaryText(entry), c.summary);
  EXPECT_EQ(CompactRowText(c.node_text, kSerial, entry), c.row);
  EXPECT_EQ(SelectedSerialText(c.node_text, kSerial), c.selected_serial);
}

INSTANTIATE_TEST_SUITE_P(Rows, DeviceRowsTest, ::testing::ValuesIn(kRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceTipTest, NameSerialAndEverySlotsFullState) {
  const TDevPara entry = Device(true, 2, {kUp, kJoining, kUp});
  EXPECT_EQ(
      DeviceTipText("机架1-03", kSerial, entry),
      "机架1-03\r\n序列号：ZEKSIM0001\r\n槽1：已连接  RSSI: -60dB\r\n槽2：正在连接\r\n槽3：禁用");
}

}  // namespace
}  // namespace zek
