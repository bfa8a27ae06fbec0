#include "core/senders.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/tests/fake_hid_port.h"
#include "emulhid/hid_types.h"

namespace zek {
namespace {

using fakes::FakeDevice;
using fakes::FakePortBus;

constexpr char kPath[] = "\\\\?\\hid#zek#1";

// The first bytes of a frame; everything after them must be zero.
THIDreport Frame(std::initializer_list<std::uint8_t> head) {
  THIDreport frame{};
  std::copy(head.begin(), head.end(), frame.begin());
  return frame;
}

class SendersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = bus_->Add(kPath);
    entry_.thread = THIDthread::Create(bus_->Factory()(), std::make_shared<SystemClock>(), {});
    THIDdeviceInfo info;
    info.SymLink = kPath;
    entry_.thread->SetActiveDevice(info);
    entry_.thread->HIDOpenDevice();
    entry_.stepMouse = kDefaultStepMouse;
    entry_.stepTouch = kDefaultStepTouch;
    entry_.vid = kDefaultBleVid;
    entry_.pid = kDefaultBlePid;
    entry_.admitted = true;
  }
  void TearDown() override {
    StopDeviceThread(&entry_);
    EXPECT_TRUE(THIDthread::WaitUntilNoneLive()) << "a stopped reader never ended";
  }

  std::shared_ptr<FakePortBus> bus_ = std::make_shared<FakePortBus>();
  std::shared_ptr<FakeDevice> device_;
  TDevPara entry_;
};

TEST_F(SendersTest, MakesExactlyThreeAttemptsOnAFailingPort) {
  for (const std::int32_t failure : {0, -258, -128}) {
    SCOPED_TRACE(failure);
    device_->ClearWrites();
    device_->SetWriteResult(failure);
    CmdQueryStatus(&entry_);
    EXPECT_EQ(device_->WriteAttempts(), 3);
  }
}

TEST_F(SendersTest, StopsAtTheFirstAcceptedWrite) {
  CmdQueryStatus(&entry_);
  EXPECT_EQ(device_->WriteAttempts(), 1);
}

TEST_F(SendersTest, NoAttemptWithoutADeviceOrWithoutAThread) {
  SendFrame(nullptr, Frame({0x00, 0x34, 0x00, 0x34}));
  StopDeviceThread(&entry_);
  EXPECT_EQ(entry_.thread, nullptr);
  const int closing_writes = device_->WriteAttempts();
  CmdQueryAuth(&entry_);
  CmdQueryStatus(&entry_);
  EXPECT_EQ(device_->WriteAttempts(), closing_writes);
  EXPECT_EQ(closing_writes, 0);
}

struct SenderCase {
  const char* name;
  std::function<void(TDevPara&)> set;  // the caller stores the setting first
  void (*send)(TDevPara*);
  THIDreport frame;  // report ID, code, n, payload, check byte, zeros
};

const SenderCase kSenderCases[] = {
    {"QueryAuth", {}, CmdQueryAuth, Frame({0x00, 0x34, 0x00, 0x34})},
    {"QueryStatus", {}, CmdQueryStatus, Frame({0x00, 0x30, 0x00, 0x30})},
    {"QueryConfig", {}, CmdQueryConfig, Frame({0x00, 0x38, 0x00, 0x38})},
    {"RunScriptOn", [](TDevPara& e) { e.isRunScript = true; }, CmdRunScript,
     Frame({0x00, 0x41, 0x01, 0x01, 0x41})},
    {"RunScriptOff", {}, CmdRunScript, Frame({0x00, 0x41, 0x01, 0x00, 0x40})},
    {"AutoScriptOn", [](TDevPara& e) { e.autoScript = true; }, CmdAutoScript,
     Frame({0x00, 0x49, 0x01, 0x01, 0x49})},
    {"AutoScriptOff", {}, CmdAutoScript, Frame({0x00, 0x49, 0x01, 0x00, 0x48})},
    // Steps 32 and 64.
    {"SetStepDefaults", {}, CmdSetStep, Frame({0x00, 0x4A, 0x02, 0x20, 0x40, 0x28})},
    // Passkey 123456 = 0x0001E240, little-endian.
    {"SetPasskey", [](TDevPara& e) { e.passkey = 123456; }, CmdSetPasskey,
     Frame({0x00, 0x4C, 0x04, 0x40, 0xE2, 0x01, 0x00, 0xEB})},
    // VID 2007 = 0x07D7, PID 2107 = 0x083B.
    {"SetBleVidPidDefaults",
     {},
     CmdSetBleVidPid,
     Frame({0x00, 0x4E, 0x04, 0xD7, 0x07, 0x3B, 0x08, 0xA9})},
    {"SetBleNameZek", [](TDevPara& e) { e.bleName = "ZEK"; }, CmdSetBleName,
     Frame({0x00, 0x4D, 0x03, 0x5A, 0x45, 0x4B, 0x1A})},
    {"SetBleNameEmpty", {}, CmdSetBleName, Frame({0x00, 0x4D, 0x00, 0x4D})},
    {"ResetBeforeAuth", {}, CmdReset, Frame({0x00, 0x2F, 0x02, 0x00, 0x00, 0x2D})},
    {"ResetWithRand",
     [](TDevPara& e) {
       e.rand = {0x60, 0x71};
     },
     CmdReset, Frame({0x00, 0x2F, 0x02, 0x60, 0x71, 0x3C})},
};

class SenderFrameTest : public SendersTest, public ::testing::WithParamInterface<SenderCase> {};

TEST_P(SenderFrameTest, WritesTheFrameBuiltFromTheEntry) {
  const SenderCase& c = GetParam();
  if (c.set) c.set(entry_);
  c.send(&entry_);
  EXPECT_EQ(device_->Writes(), std::vector{c.frame});
}

INSTANTIATE_TEST_SUITE_P(EverySender, SenderFrameTest, ::testing::ValuesIn(kSenderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendersTest, ANameOfSeventeenBytesSendsNothing) {
  entry_.bleName = "ABCDEFGHIJKLMNOPQ";
  CmdSetBleName(&entry_);
  EXPECT_EQ(device_->WriteAttempts(), 0);
  entry_.bleName = "ABCDEFGHIJKLMNOP";
  CmdSetBleName(&entry_);
  ASSERT_EQ(device_->WriteAttempts(), 1);
  EXPECT_EQ(device_->Writes()[0][2], 16);
}

// Until admitted a device hears nothing but the question that can admit it.
TEST_F(SendersTest, ADeviceNotYetAdmittedReceivesOnlyTheAuthQuery) {
  entry_.admitted = false;
  for (const SenderCase& c : kSenderCases) c.send(&entry_);
  EmulHid hid;
  hid.KeyAdd(4);
  SendHidReport(&entry_, hid, kReportKeyboard, -1);
  EXPECT_EQ(device_->WrittenCodes(), std::vector<std::uint8_t>{0x34});
}

TEST_F(SendersTest, HidReportGoesToTheSelectedSlotOrToAll) {
  struct Row {
    std::int32_t curSub;
    std::uint8_t command;
  };
  for (const Row row : {Row{0, 0x11}, Row{1, 0x12}, Row{2, 0x14}, Row{-1, 0x1F}}) {
    SCOPED_TRACE(row.curSub);
    device_->ClearWrites();
    EmulHid hid;
    hid.KeyAdd(4);  // 'a'
    SendHidReport(&entry_, hid, kReportKeyboard, row.curSub);
    const std::vector<THIDreport> writes = device_->Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0][1], row.command);
    EXPECT_EQ(writes[0][2], 9);  // keyboard report with its ID
    EXPECT_EQ(writes[0][3], kReportIdKeyboard);
  }
}

TEST_F(SendersTest, AnUnknownReportKindSendsNothing) {
  EmulHid hid;
  for (const int kind : {0, 2, 5, 11}) SendHidReport(&entry_, hid, kind, -1);
  EXPECT_EQ(device_->WriteAttempts(), 0);
}

}  // namespace
}  // namespace zek
