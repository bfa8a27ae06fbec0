#include "core/device_messages.h"

#include <gtest/gtest.h>

#include "core/tests/test_messages.h"

namespace zek {
namespace {

using fakes::Message;

// 30 10 | 02 00 05 00 | 03 C4 00 00 | 01 B0 00 00 | 00 00 00 00 | 51
const THIDbuffer kThreeSlots =
    Message(kMsgStatus, {0x02, 0x00, 0x05, 0x00,    // running, loop 5
                         0x03, 0xC4, 0x00, 0x00,    // slot 0 up+secured, -60
                         0x01, 0xB0, 0x00, 0x00,    // slot 1 up, -80
                         0x00, 0x00, 0x00, 0x00});  // slot 2 idle

TEST(ApplyStatusMessageTest, WritesRunStateLoopCountAndEverySlot) {
  ASSERT_EQ(kThreeSlots[18], 0x51);  // the check byte of the example
  TDevPara entry;
  ApplyStatusMessage(entry, DecodeStatus(kThreeSlots));
  EXPECT_TRUE(entry.isRunScript);
  EXPECT_EQ(entry.repeatCount, 5);
  EXPECT_EQ(entry.subs, 3);
  EXPECT_EQ(entry.connected, (std::array<bool, 3>{true, true, false}));
  EXPECT_EQ(entry.secured, (std::array<bool, 3>{true, false, false}));
  EXPECT_EQ(entry.rssi, (std::array<std::int32_t, 3>{-60, -80, 0}));
}

// Slots the message does not cover are shown disabled and keep what they held.
TEST(ApplyStatusMessageTest, LeavesSlotsBeyondTheReportedCountAlone) {
  TDevPara entry;
  ApplyStatusMessage(entry, DecodeStatus(kThreeSlots));
  // One slot (n = 8): idle now.
  ApplyStatusMessage(entry,
                     DecodeStatus(Message(kMsgStatus, {0x01, 0, 0x07, 0, 0x00, 0x00, 0, 0})));
  EXPECT_FALSE(entry.isRunScript);
  EXPECT_EQ(entry.repeatCount, 7);
  EXPECT_EQ(entry.subs, 1);
  EXPECT_EQ(entry.connected, (std::array<bool, 3>{false, true, false}));
  EXPECT_EQ(entry.rssi, (std::array<std::int32_t, 3>{0, -80, 0}));
}

TEST(ApplyConfigMessageTest, WritesEveryReportedSettingButThePasskey) {
  TDevPara entry;
  entry.passkey = 123456;
  // auto-run, steps 16/100, VID 0x1234, PID 0xABCD, name "ZEK" padded with zeros.
  const THIDbuffer config =
      Message(kMsgConfig, {0x01, 0x10, 0x64, 0x34, 0x12, 0xCD, 0xAB, 0x5A, 0x45, 0x4B, 0, 0,
                           0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0});
  ApplyConfigMessage(entry, DecodeConfig(config));
  EXPECT_TRUE(entry.autoScript);
  EXPECT_EQ(entry.stepMouse, 16);
  EXPECT_EQ(entry.stepTouch, 100);
  EXPECT_EQ(entry.vid, 0x1234);
  EXPECT_EQ(entry.pid, 0xABCD);
  EXPECT_EQ(entry.bleName, "ZEK");
  EXPECT_EQ(entry.passkey, 123456);
}

}  // namespace
}  // namespace zek
