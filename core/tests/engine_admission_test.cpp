// The handshake: who is served, and what a device hears before and after.
#include <gtest/gtest.h>

#include "core/senders.h"
#include "core/tests/engine_fixture.h"
#include "protocol/frame.h"

namespace zek {
namespace {

using fakes::EngineTest;
using fakes::Message;
using fakes::StatusWithLoopCount;

class AdmissionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    device_ = Plug("A");
    Start();
    entry_ = EntryOf("A");
    device_->ClearWrites();  // the start-up CmdQueryAuth
  }
  // Sends the device's answers and runs the UI thread until every one that passes
  // the reader's check has been handled.
  void Deliver(const std::vector<THIDbuffer>& reports) {
    std::size_t handled = ui_.TasksRun();
    for (const THIDbuffer& r : reports) {
      if (CheckDeviceMessage(r) == MessageCheck::Valid) ++handled;
      device_->PushReport(r);
    }
    ASSERT_TRUE(PumpUntil([&] { return ui_.TasksRun() >= handled; }));
  }
  void Admit() {
    Deliver({auth_.Answer()});
    ASSERT_TRUE(entry_->admitted);
    device_->ClearWrites();
  }

  std::shared_ptr<fakes::FakeDevice> device_;
  std::shared_ptr<TDevPara> entry_;
};

TEST_F(AdmissionTest, AValidAnswerIsFollowedByStatusThenConfigurationQueries) {
  Deliver({auth_.Answer()});
  EXPECT_TRUE(entry_->admitted);
  EXPECT_NE(entry_->thread, nullptr);
  EXPECT_EQ(device_->WrittenCodes(), (std::vector<std::uint8_t>{kCmdQueryStatus, kCmdQueryConfig}));
  EXPECT_EQ(entry_->rand, (std::array<std::uint8_t, 2>{0x60, 0x71}));  // SystemID bytes 6, 7
}

struct RefusalCase {
  const char* name;
  THIDbuffer (*answer)(const fakes::AuthIdentity&);
};

const RefusalCase kRefusals[] = {
    {"Counterfeit", [](const fakes::AuthIdentity& id) { return id.CounterfeitAnswer(); }},
    {"Short", [](const fakes::AuthIdentity& id) { return id.Answer(45); }},
};

class RefusalTest : public AdmissionTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, StopsTheReaderKeepsTheEntryAndSendsNothingMore) {
  Deliver({GetParam().answer(auth_)});
  EXPECT_EQ(entry_->thread, nullptr);
  EXPECT_FALSE(entry_->admitted);
  EXPECT_EQ(entry_->rand, (std::array<std::uint8_t, 2>{0x60, 0x71}));  // taken all the same
  EXPECT_EQ(Engine().IndexOf(entry_.get()), 0);
  EXPECT_TRUE(sink_.HasDeviceNode(0));
  EXPECT_EQ(device_->PortsOpen(), 0);

  Engine().Timer1Timer();
  CmdQueryAuth(entry_.get());
  EXPECT_EQ(device_->WriteAttempts(), 0);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdmissionTest, ASilentDeviceIsAskedAgainAtEveryPollAndHearsNothingElse) {
  for (int tick = 0; tick < 3; ++tick) Engine().Timer1Timer();
  CmdQueryStatus(entry_.get());
  CmdQueryConfig(entry_.get());
  CmdSetStep(entry_.get());
  CmdReset(entry_.get());
  EmulHid hid;
  SendHidReport(entry_.get(), hid, kReportConsumer, -1);
  EXPECT_EQ(device_->WrittenCodes(), std::vector<std::uint8_t>(3, kCmdQueryAuth));
  EXPECT_NE(entry_->thread, nullptr);
  EXPECT_EQ(Engine().Count(), 1);
}

TEST_F(AdmissionTest, NothingButTheAuthAnswerIsAppliedBeforeAdmission) {
  const THIDbuffer config =
      Message(kMsgConfig, {0x01, 0x10, 0x64, 0x34, 0x12, 0xCD, 0xAB, 'E', 'V', 'I', 'L', 0,
                           0,    0,    0,    0,    0,    0,    0,    0,   0,   0,   0});
  Deliver({StatusWithLoopCount(9), config, Message(kMsgScriptWritten, {})});
  EXPECT_EQ(entry_->repeatCount, 0);
  EXPECT_EQ(entry_->bleName, "ZEK");
  EXPECT_EQ(entry_->stepMouse, 32);
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{"add 0", "select 0", "images"}));

  Deliver({auth_.Answer(), StatusWithLoopCount(9), config});
  EXPECT_EQ(entry_->repeatCount, 9);
  EXPECT_EQ(entry_->bleName, "EVIL");
  EXPECT_EQ(entry_->stepMouse, 16);
}

TEST_F(AdmissionTest, AnAdmittedDeviceIsPolledForItsStatus) {
  Admit();
  Engine().Timer1Timer();
  Engine().Timer1Timer();
  EXPECT_EQ(device_->WrittenCodes(), (std::vector<std::uint8_t>{kCmdQueryStatus, kCmdQueryStatus}));
}

TEST_F(AdmissionTest, ASecondValidAnswerAsksForStatusAndConfigurationAgain) {
  Admit();
  Deliver({auth_.Answer()});
  EXPECT_TRUE(entry_->admitted);
  EXPECT_EQ(device_->WrittenCodes(), (std::vector<std::uint8_t>{kCmdQueryStatus, kCmdQueryConfig}));
}

TEST_F(AdmissionTest, ALaterFailingAnswerRefusesAnAdmittedDevice) {
  Admit();
  Deliver({auth_.CounterfeitAnswer()});
  EXPECT_FALSE(entry_->admitted);
  EXPECT_EQ(entry_->thread, nullptr);
  Engine().Timer1Timer();
  EXPECT_EQ(device_->WriteAttempts(), 0);
}

TEST_F(AdmissionTest, AdmittedMessagesFillTheEntryAndRefreshItsNode) {
  Admit();
  sink_.calls.clear();
  THIDbuffer bad = StatusWithLoopCount(77);
  bad[18] ^= 0x01;  // check byte off by one bit: dropped on the reader thread
  Deliver({bad, StatusWithLoopCount(5), Message(kMsgScriptWritten, {0x0C, 0x00}),
           Message(kMsgScriptWritten, {}), Message(0x5A, {})});
  EXPECT_EQ(entry_->repeatCount, 5);
  EXPECT_EQ(entry_->subs, 3);
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{"refresh 0", "box 写入脚本完成 (12行)",
                                                   "box 还原默认脚本完成"}));
}

}  // namespace
}  // namespace zek
