// A selected device that cannot be reached — refused at authentication, or not
// yet admitted — is treated like no device: the device's commands do nothing and
// show nothing, and the run switch springs back to off.
#include <gtest/gtest.h>

#include <ostream>

#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

struct UnreachableCase {
  const char* name;
  sim::SimFaults faults;
  bool refused;  // its reader is stopped; otherwise it never answers
};

// The row in test names and failure messages.
void PrintTo(const UnreachableCase& c, std::ostream* os) {
  *os << c.name;
}

class UnreachableDeviceTest : public PanelSimTest,
                              public ::testing::WithParamInterface<UnreachableCase> {
 protected:
  void SetUp() override {
    PanelSimTest::SetUp();
    device_ = Plug(1, GetParam().faults);
    Create();
    if (GetParam().refused) {
      ASSERT_TRUE(PumpUntil([&] { return EntryOf(*device_)->thread == nullptr; }));
    }
    entry_ = EntryOf(*device_);
    ASSERT_EQ(Engine().CurDevPara(), entry_);
    ASSERT_FALSE(IsServed(entry_.get()));
    before_ = *entry_;
    ForgetFrames();
    // A script that may be written, loaded before.
    files_.Put("one.txt", "keydown 4");
    view_.fileAnswers.push_back("one.txt");
    panel_->OpenFileClicked();
    ASSERT_TRUE(view_.downloadEnabled);
  }

  void ExpectNothingHappened() {
    EXPECT_TRUE(view_.boxes.empty());
    EXPECT_TRUE(view_.queries.empty());
    EXPECT_TRUE(Frames(*device_).empty());
    EXPECT_EQ(device_->Host(0).TotalReports(), 0);
    EXPECT_EQ(entry_->bleName, before_.bleName);
    EXPECT_EQ(entry_->passkey, before_.passkey);
    EXPECT_EQ(entry_->vid, before_.vid);
    EXPECT_EQ(entry_->stepMouse, before_.stepMouse);
    EXPECT_EQ(entry_->autoScript, before_.autoScript);
    EXPECT_EQ(entry_->isRunScript, before_.isRunScript);
  }

  std::shared_ptr<sim::SimDevice> device_;
  std::shared_ptr<TDevPara> entry_;
  TDevPara before_;
};

TEST_P(UnreachableDeviceTest, TheDeviceMenuOpensButItsEntriesDoNothing) {
  for (const PopupItem item :
       {PopupItem::SetBleName, PopupItem::SetBlePassKey, PopupItem::SetBleVidPid,
        PopupItem::SetMoveStep, PopupItem::Reset, PopupItem::AutoScript}) {
    view_.popupAnswers.push_back(item);
    Click(DeviceNode(0), MouseButton::Right);
  }
  EXPECT_EQ(view_.popups.size(), 6u);
  ExpectNothingHappened();
  EXPECT_EQ(device_->ResetCount(), 0);
}

TEST_P(UnreachableDeviceTest, MediaKeysSendNothing) {
  panel_->MediaKeyClicked(9);
  ExpectNothingHappened();
  EXPECT_EQ(panel_->Hid().ConsumerValue(), 0);
}

TEST_P(UnreachableDeviceTest, ScriptWriteAndRestoreDoNothing) {
  panel_->DownloadClicked();
  panel_->EraseScriptClicked();
  ExpectNothingHappened();
  EXPECT_TRUE(device_->HasDefaultScript());
}

TEST_P(UnreachableDeviceTest, TheRunSwitchSpringsBackToOff) {
  view_.Flip(*panel_, Switch::Script);
  EXPECT_FALSE(view_.SwitchOn(Switch::Script));
  ExpectNothingHappened();
}

INSTANTIATE_TEST_SUITE_P(
    Devices, UnreachableDeviceTest,
    ::testing::Values(UnreachableCase{"Refused", {.auth = sim::AuthFault::Counterfeit}, true},
                      UnreachableCase{"NotYetAdmitted", {.silent = true}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zek::uitest
