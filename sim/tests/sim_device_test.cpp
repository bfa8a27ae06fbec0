// The device side of each command, through a port as the engine uses it.
#include "sim/sim_device.h"

#include <gtest/gtest.h>

#include <string>

#include "common/bytes.h"
#include "protocol/xxtea.h"
#include "sim/tests/sim_test_util.h"
#include "zek/auth_text.h"

namespace zek::sim {
namespace {

using testing::Frame;
using testing::Leading;
using testing::Raw;
using testing::SimDeviceTest;
using Bytes8 = std::vector<std::uint8_t>;

bool CheckByteRight(const THIDbuffer& message) {
  const std::size_t n = message[1];
  return n <= 57 && XorOf(std::span<const std::uint8_t>(message).first(n + 2)) == message[2 + n];
}

TEST_F(SimDeviceTest, AnswersQueryAuthWithAGenuineAuthMessage) {
  ASSERT_EQ(Write(Raw({0x00, 0x34, 0x00, 0x34})), 61);
  const auto message = Next();
  ASSERT_TRUE(message);
  EXPECT_EQ(Leading(*message, 32), (Bytes8{
                                       0x34, 46,  // MsgAuth, n
                                       0x20, 0x24, 0x0A, 0xFF, 0x00, 0x00, 0x07, 0xC3,  // SystemID
                                       0x01, 0x00,                                      // Hardware
                                       0x02, 0x00,                                      // Firmware
                                       0x03, 0x00,                                      // Software
                                       '2',  '0',  '2',  '4',  '-',  '0',  '1',  '-',   // Datetime
                                       '0',  '1',  ' ',  '0',  '0',  ':',  '0',  '0',
                                   }));
  EXPECT_TRUE(CheckByteRight(*message));
  // Cipher: the auth text under the key "20240AFF000007C3".
  const std::string key_text = "20240AFF000007C3";
  const Bytes key(key_text.begin(), key_text.end());
  const Bytes plain = XXTEA::DecryptBytes(std::span(*message).subspan(32, 16), key);
  EXPECT_EQ(plain, Bytes(AuthExpectedText.begin(), AuthExpectedText.end()));
}

TEST_F(SimDeviceTest, AnswersQueryStatusWithItsSlotsAndScriptState) {
  device_->SetSlot(0, {SlotLink::Connected, -60});
  device_->SetSlot(1, {SlotLink::Connecting, -80});
  device_->SetScriptState(true, 5);
  ASSERT_EQ(Write(Raw({0x00, 0x30, 0x00, 0x30})), 61);
  const auto message = Next();
  ASSERT_TRUE(message);
  EXPECT_EQ(Leading(*message, 19), (Bytes8{
                                       0x30, 0x10,              // MsgStatus, n = 16
                                       0x02, 0x00, 0x05, 0x00,  // running, -, loop count 5
                                       0x03, 0xC4, 0x00, 0x00,  // slot 0: up + secured, -60 dBm
                                       0x01, 0xB0, 0x00, 0x00,  // slot 1: up, -80 dBm
                                       0x00, 0x00, 0x00, 0x00,  // slot 2: idle
                                       0x51,                    // check byte
                                   }));
}

TEST_F(SimDeviceTest, AnswersQueryConfigWithItsSettingsAndAPaddedName) {
  ASSERT_EQ(Write(Raw({0x00, 0x38, 0x00, 0x38})), 61);
  auto message = Next();
  ASSERT_TRUE(message);
  EXPECT_EQ(Leading(*message, 26),
            (Bytes8{
                0x38, 0x17,              // MsgConfig, n = 23
                0x00, 0x20, 0x40,        // no auto-run, steps 32 and 64
                0xD7, 0x07, 0x3B, 0x08,  // VID 2007, PID 2107
                'Z',  'E',  'K',  '-',  'S', 'I', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0,
                0x82,  // check byte
            }));

  device_->SetSettings({.autoScript = true,
                        .stepMouse = 0x10,
                        .stepTouch = 0x30,
                        .vid = 0x1234,
                        .pid = 0x5678,
                        .bleName = "ABCDEFGHIJKLMNOP"});
  ASSERT_EQ(Write(Raw({0x00, 0x38, 0x00, 0x38})), 61);
  message = Next();
  ASSERT_TRUE(message);
  EXPECT_EQ(Leading(*message, 26),
            (Bytes8{
                0x38, 0x17, 0x01, 0x10, 0x30, 0x34, 0x12, 0x78, 0x56,
                'A',  'B',  'C',  'D',  'E',  'F',  'G',  'H',  // 16 bytes, no zero
                'I',  'J',  'K',  'L',  'M',  'N',  'O',  'P',  0x16,
            }));
}

struct CommandCase {
  const char* name;
  THIDreport frame;
  SimSettings settings;  // expected after the frame, from the defaults
  bool runningBefore;
  bool running;
};

SimSettings With(void (*change)(SimSettings&)) {
  SimSettings settings;
  change(settings);
  return settings;
}

const CommandCase kCommandCases[] = {
    {"run script", Raw({0x00, 0x41, 0x01, 0x01, 0x41}), {}, false, true},
    {"stop script", Raw({0x00, 0x41, 0x01, 0x00, 0x40}), {}, true, false},
    {"auto-run on", Raw({0x00, 0x49, 0x01, 0x01, 0x49}),
     With([](SimSettings& s) { s.autoScript = true; }), false, false},
    {"steps 16 and 100", Frame(0x4A, {16, 100}), With([](SimSettings& s) {
       s.stepMouse = 16;
       s.stepTouch = 100;
     }),
     false, false},
    {"passkey 123456", Frame(0x4C, {0x40, 0xE2, 0x01, 0x00}),
     With([](SimSettings& s) { s.passkey = 123456; }), false, false},
    {"name ZEK", Raw({0x00, 0x4D, 0x03, 0x5A, 0x45, 0x4B, 0x1A}),
     With([](SimSettings& s) { s.bleName = "ZEK"; }), false, false},
    {"empty name", Raw({0x00, 0x4D, 0x00, 0x4D}), With([](SimSettings& s) { s.bleName = ""; }),
     false, false},
    {"name of 17 bytes is refused", Frame(0x4D, Bytes8(17, 'x')), {}, false, false},
    {"VID 0x1234 and PID 0x5678", Frame(0x4E, {0x34, 0x12, 0x78, 0x56}), With([](SimSettings& s) {
       s.vid = 0x1234;
       s.pid = 0x5678;
     }),
     false, false},
    {"unknown code", Frame(0x5A, {1, 2, 3}), {}, false, false},
};

TEST_F(SimDeviceTest, AppliesSettingCommandsAndAnswersNone) {
  for (const CommandCase& c : kCommandCases) {
    SCOPED_TRACE(c.name);
    device_->SetSettings({});
    device_->SetScriptState(c.runningBefore, 0);
    ASSERT_EQ(Write(c.frame), 61);
    EXPECT_EQ(device_->Settings(), c.settings);
    EXPECT_EQ(device_->ScriptRunning(), c.running);
    EXPECT_TRUE(NothingSent());
  }
}

TEST_F(SimDeviceTest, IgnoresFramesWithAWrongCheckByteButRecordsThem) {
  std::vector<THIDreport> frames = {Raw({0x00, 0x34, 0x00, 0x34}), Raw({0x00, 0x30, 0x00, 0x30}),
                                    Raw({0x00, 0x45, 0x01, 0x00, 0x44})};
  for (const CommandCase& c : kCommandCases) frames.push_back(c.frame);
  device_->SetScriptState(false, 0);
  for (THIDreport frame : frames) {
    frame[3 + frame[2]] ^= 0x01;
    ASSERT_EQ(Write(frame), 61);
  }
  EXPECT_TRUE(NothingSent());
  EXPECT_EQ(device_->Settings(), SimSettings{});
  EXPECT_FALSE(device_->ScriptRunning());
  EXPECT_EQ(device_->ReceivedFrames().size(), frames.size());
}

TEST_F(SimDeviceTest, ResetNeedsTheRandBytesOfItsAuthMessage) {
  device_->SetSlot(2, {SlotLink::Connected, -40});
  device_->SetScriptState(true, 3);
  ASSERT_EQ(Write(Frame(0x2F, {0x00, 0x00})), 61);  // rand before any MsgAuth
  EXPECT_EQ(device_->ResetCount(), 0);
  EXPECT_TRUE(device_->ScriptRunning());

  ASSERT_EQ(Write(Frame(0x2F, {0x07, 0xC3})), 61);  // SystemID bytes 6 and 7
  EXPECT_EQ(device_->ResetCount(), 1);
  EXPECT_FALSE(device_->ScriptRunning());
  EXPECT_EQ(device_->Slot(2), SimSlot{});
  EXPECT_TRUE(NothingSent());
}

Bytes8 Record(std::uint8_t opcode, std::uint8_t argument) {
  return {opcode, 0, argument, 0, 0, 0, 0, 0};
}

// Frame `index` of a write holding `records`.
THIDreport ScriptFrame(std::uint8_t index, const std::vector<Bytes8>& records) {
  Bytes8 payload{index};
  for (const Bytes8& record : records) payload.insert(payload.end(), record.begin(), record.end());
  return Frame(0x45, payload);
}

// A write of `lines` instruction records and the end record, as the panel frames it.
std::vector<THIDreport> ScriptWrite(int lines) {
  std::vector<Bytes8> records;
  for (int i = 0; i < lines; ++i) records.push_back(Record(0x10, static_cast<std::uint8_t>(i)));
  records.push_back(Record(0xFF, 0));
  std::vector<THIDreport> frames;
  std::size_t at = 0;
  std::uint8_t index = 0;
  do {
    const std::size_t take = std::min<std::size_t>(7, records.size() - at);
    frames.push_back(
        ScriptFrame(index++, {records.begin() + static_cast<std::ptrdiff_t>(at),
                              records.begin() + static_cast<std::ptrdiff_t>(at + take)}));
    at += take;
    if (take < 7) break;
  } while (true);
  return frames;
}

struct ScriptCase {
  int lines;
  std::size_t frames;
  Bytes8 answer;  // MsgScriptWritten: code, n, lines (little-endian), check byte
};

const ScriptCase kScriptCases[] = {
    {0, 1, {0x45, 0x02, 0x00, 0x00, 0x47}},      // the end record alone
    {6, 2, {0x45, 0x02, 0x06, 0x00, 0x41}},      // a full frame, then one without records
    {7, 2, {0x45, 0x02, 0x07, 0x00, 0x40}},      // a full frame, then the end record
    {890, 128, {0x45, 0x02, 0x7A, 0x03, 0x3E}},  // the largest script: 891 records
};

TEST_F(SimDeviceTest, StoresAScriptWriteAndAnswersWithItsLineCount) {
  for (const ScriptCase& c : kScriptCases) {
    SCOPED_TRACE(c.lines);
    const std::vector<THIDreport> frames = ScriptWrite(c.lines);
    ASSERT_EQ(frames.size(), c.frames);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      ASSERT_EQ(Write(frames[i]), 61);
      if (i + 1 < frames.size()) {
        ASSERT_TRUE(NothingSent()) << "answer before the last frame";
      }
    }
    const auto answer = Next();
    ASSERT_TRUE(answer);
    EXPECT_EQ(Leading(*answer, 5), c.answer);
    const std::vector<ScriptRecord> stored = device_->StoredScript();
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(c.lines) + 1);
    EXPECT_EQ(stored.back()[0], 0xFF);
    EXPECT_FALSE(device_->HasDefaultScript());
  }
}

TEST_F(SimDeviceTest, RestoreDefaultFrameAnswersWithoutALineCount) {
  for (const THIDreport& frame : ScriptWrite(3)) ASSERT_EQ(Write(frame), 61);
  ASSERT_TRUE(Next());
  ASSERT_EQ(Write(Raw({0x00, 0x45, 0x01, 0x00, 0x44})), 61);
  const auto answer = Next();
  ASSERT_TRUE(answer);
  EXPECT_EQ(Leading(*answer, 3), (Bytes8{0x45, 0x00, 0x45}));  // MsgScriptWritten, n = 0
  EXPECT_TRUE(device_->HasDefaultScript());
  EXPECT_TRUE(device_->StoredScript().empty());
}

TEST_F(SimDeviceTest, AFrameOutOfSequenceAbandonsTheWrite) {
  const std::vector<THIDreport> frames = ScriptWrite(20);  // frames 0 … 2
  ASSERT_EQ(Write(frames[0]), 61);
  ASSERT_EQ(Write(frames[2]), 61);  // frame 1 lost
  EXPECT_TRUE(NothingSent());
  EXPECT_TRUE(device_->HasDefaultScript());
  // A new write from frame 0 is taken whole.
  for (const THIDreport& frame : frames) ASSERT_EQ(Write(frame), 61);
  ASSERT_TRUE(Next());
  EXPECT_EQ(device_->StoredScript().size(), 21u);
}

TEST_F(SimDeviceTest, HidDataReachesTheAddressedSlots) {
  struct Case {
    std::uint8_t code;
    std::array<bool, 3> reached;
  };
  const Case cases[] = {{0x11, {true, false, false}},
                        {0x12, {false, true, false}},
                        {0x14, {false, false, true}},
                        {0x1F, {true, true, true}}};
  int sent = 0;
  std::array<int, 3> expected{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Keyboard report: ID 1, left shift, key usage 4 + sent.
    const auto usage = static_cast<std::uint8_t>(4 + sent++);
    ASSERT_EQ(Write(Frame(c.code, {0x01, 0x02, 0x00, usage, 0, 0, 0, 0, 0})), 61);
    for (int slot = 0; slot < 3; ++slot) {
      if (c.reached[static_cast<std::size_t>(slot)]) ++expected[static_cast<std::size_t>(slot)];
      const VirtualHostState host = device_->Host(slot);
      EXPECT_EQ(host.keyboardReports, expected[static_cast<std::size_t>(slot)]) << "slot " << slot;
      EXPECT_EQ(host.keys.contains(usage), c.reached[static_cast<std::size_t>(slot)])
          << "slot " << slot;
    }
  }
  EXPECT_TRUE(NothingSent());
}

TEST_F(SimDeviceTest, RecordsEveryFrameInOrder) {
  ASSERT_EQ(Write(Raw({0x00, 0x34, 0x00, 0x34})), 61);
  ASSERT_EQ(Write(Raw({0x00, 0x30, 0x00, 0x30})), 61);
  ASSERT_EQ(Write(Frame(0x11, {0x02, 0x00, 0x05, 0xFD, 0x00})), 61);
  EXPECT_EQ(device_->ReceivedCodes(), (Bytes8{0x34, 0x30, 0x11}));
  EXPECT_EQ(device_->ReceivedFrames()[1], Raw({0x00, 0x30, 0x00, 0x30}));
  device_->ClearReceivedFrames();
  EXPECT_TRUE(device_->ReceivedFrames().empty());
}

TEST_F(SimDeviceTest, ReadsCopyTheRequestedLengthAfterTheReportId) {
  device_->SetScriptState(true, 0x1234);
  device_->SendStatus();  // 30 10 02 00 34 12 …
  THIDreport report{};
  ASSERT_TRUE(port_.Read(report, 5, kPatience));  // report ID and 4 message bytes
  EXPECT_EQ(std::vector<std::uint8_t>(report.begin(), report.begin() + 6),
            (Bytes8{0x00, 0x30, 0x10, 0x02, 0x00, 0x00}));
}

TEST_F(SimDeviceTest, ReportsReachEveryOpenPortAndAreLostWhileNoneIsOpen) {
  SimHidPort second(bus_);
  second.Open(device_->Identity().path);
  ASSERT_TRUE(second.IsOpen());
  device_->SendStatus();
  THIDreport report{};
  EXPECT_TRUE(second.Read(report, kReportSize, kPatience));
  EXPECT_TRUE(Next());

  second.Close();
  port_.Close();
  device_->SendStatus();
  port_.Open(device_->Identity().path);
  EXPECT_TRUE(NothingSent());
}

TEST(SimIdentity, NumbersGiveDistinctPathsSerialsAndSystemIds) {
  const SimDeviceIdentity a = MakeSimIdentity(1);
  const SimDeviceIdentity b = MakeSimIdentity(2);
  EXPECT_NE(a.path, b.path);
  EXPECT_NE(a.serialNumber, b.serialNumber);
  EXPECT_NE(a.systemId, b.systemId);
  EXPECT_EQ(a.vendorId, 0x1A86);
  EXPECT_EQ(a.productId, 0x2107);
  EXPECT_EQ(a.usagePage, 0xFF00);
  EXPECT_EQ(a.usage, 1);
  EXPECT_EQ(a.outputReportLength, 61);
}

}  // namespace
}  // namespace zek::sim
