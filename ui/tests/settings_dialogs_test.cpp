// The device menu's settings dialogs, run the way the operator reaches them: a
// right click on the device node, the menu entry, the dialog's answer.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "core/senders.h"
#include "protocol/frame.h"
#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

using Box = RecordingPanelView::Box;
using Texts = std::vector<std::string>;

constexpr std::string_view kSettings = "设置";

enum class Dialog { Name, Passkey, VidPid, Step };

PopupItem MenuItemOf(Dialog dialog) {
  switch (dialog) {
    case Dialog::Name:
      return PopupItem::SetBleName;
    case Dialog::Passkey:
      return PopupItem::SetBlePassKey;
    case Dialog::VidPid:
      return PopupItem::SetBleVidPid;
    case Dialog::Step:
      return PopupItem::SetMoveStep;
  }
  return PopupItem::None;
}

// The fields a dialog edits, written out.
std::string FieldsOf(Dialog dialog, const TDevPara& entry) {
  switch (dialog) {
    case Dialog::Name:
      return entry.bleName;
    case Dialog::Passkey:
      return std::to_string(entry.passkey);
    case Dialog::VidPid:
      return std::to_string(entry.vid) + "," + std::to_string(entry.pid);
    case Dialog::Step:
      return std::to_string(entry.stepMouse) + "," + std::to_string(entry.stepTouch);
  }
  return {};
}

Box Info(std::string text) {
  return {std::string(kSettings), std::move(text), BoxIcon::Information};
}
Box Warning(std::string text) {
  return {std::string(kSettings), std::move(text), BoxIcon::Warning};
}

Bytes Utf8(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

class SettingsTest : public PanelSimTest {
 protected:
  // The device as the panel knows it after its configuration: name "SIM-1",
  // passkey 0, VID/PID 2007/2107, steps 32/64.
  void SetUp() override {
    PanelSimTest::SetUp();
    device_ = Plug(1);
    CreateServed();
  }

  void Choose(Dialog dialog, std::optional<Texts> answer) {
    view_.popupAnswers.push_back(MenuItemOf(dialog));
    view_.queryAnswers.push_back(std::move(answer));
    Click(DeviceNode(0), MouseButton::Right);
  }

  std::shared_ptr<sim::SimDevice> device_;
};

struct SettingsCase {
  const char* name;
  Dialog dialog;
  std::optional<Texts> typed;  // nullopt: Cancel
  std::optional<Box> box;
  std::optional<Bytes> frame;
  std::string fields;  // afterwards
  std::function<void(TDevPara&)> before = {};
};

// The row in test names and failure messages.
void PrintTo(const SettingsCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsDialogTest : public SettingsTest,
                           public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsDialogTest, StoresSendsAndConfirmsOrRefuses) {
  const SettingsCase& c = GetParam();
  const std::shared_ptr<TDevPara> entry = EntryOf(*device_);
  if (c.before) c.before(*entry);

  Choose(c.dialog, c.typed);

  ASSERT_EQ(view_.queries.size(), 1u);
  EXPECT_EQ(view_.boxes, c.box ? std::vector<Box>{*c.box} : std::vector<Box>{});
  EXPECT_EQ(Frames(*device_), c.frame ? std::vector<Bytes>{*c.frame} : std::vector<Bytes>{});
  EXPECT_EQ(FieldsOf(c.dialog, *entry), c.fields);
}

// Payloads: the name's UTF-8 bytes; the passkey 32-bit little-endian; VID then
// PID 16-bit little-endian each; the mouse step then the touch step, one byte each.
INSTANTIATE_TEST_SUITE_P(
    Name, SettingsDialogTest,
    ::testing::Values(
        SettingsCase{"EmptyRestoresTheDefault", Dialog::Name, Texts{""}, Info("已还原默认名称。"),
                     FrameBytes(kCmdSetBleName, Utf8("ZEK")), "ZEK"},
        SettingsCase{"EmptyRestoresEvenTheDefault", Dialog::Name, Texts{""},
                     Info("已还原默认名称。"), FrameBytes(kCmdSetBleName, Utf8("ZEK")), "ZEK",
                     [](TDevPara& e) { e.bleName = "ZEK"; }},
        SettingsCase{"BlanksOnlyRestoreTheDefault", Dialog::Name, Texts{" \t "},
                     Info("已还原默认名称。"), FrameBytes(kCmdSetBleName, Utf8("ZEK")), "ZEK"},
        SettingsCase{"FiveCjkCharactersFit", Dialog::Name, Texts{"蓝牙键鼠器"},
                     Info("已设置新名称, 重启后生效。"),
                     FrameBytes(kCmdSetBleName, Utf8("蓝牙键鼠器")), "蓝牙键鼠器"},
        SettingsCase{"SixCjkCharactersAreTooLong", Dialog::Name, Texts{"蓝牙键鼠器六"},
                     Warning("名称过长错误 - 蓝牙键鼠器六"), std::nullopt, "SIM-1"},
        SettingsCase{"SentWithoutSurroundingBlanks", Dialog::Name, Texts{"  NEW  "},
                     Info("已设置新名称, 重启后生效。"), FrameBytes(kCmdSetBleName, Utf8("NEW")),
                     "NEW"},
        SettingsCase{"TrimmedEqualDoesNothing", Dialog::Name, Texts{"  SIM-1 "}, std::nullopt,
                     std::nullopt, "SIM-1"},
        SettingsCase{"Cancel", Dialog::Name, std::nullopt, std::nullopt, std::nullopt, "SIM-1"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Passkey, SettingsDialogTest,
    ::testing::Values(
        SettingsCase{"ZeroIsAlwaysStoredSentAndConfirmed", Dialog::Passkey, Texts{"0"},
                     Info("已还原默认蓝牙配对设置。"),
                     FrameBytes(kCmdSetPasskey, {0x00, 0x00, 0x00, 0x00}), "0"},
        SettingsCase{"ZeroRestoresASetPasskey", Dialog::Passkey, Texts{" 0 "},
                     Info("已还原默认蓝牙配对设置。"),
                     FrameBytes(kCmdSetPasskey, {0x00, 0x00, 0x00, 0x00}), "0",
                     [](TDevPara& e) { e.passkey = 4321; }},
        SettingsCase{"UpperBoundIsAccepted", Dialog::Passkey, Texts{"999999"},
                     Info("已设置蓝牙配对密码: 999999，注意密码长度为6位，重启后生效。"),
                     FrameBytes(kCmdSetPasskey, {0x3F, 0x42, 0x0F, 0x00}), "999999"},
        SettingsCase{"AboveTheBoundIsRefusedWithTheTextAsTyped", Dialog::Passkey, Texts{" 1000000"},
                     Warning("密码过长错误  -  1000000"), std::nullopt, "0"},
        SettingsCase{"FewerDigitsAreConfirmedWithLeadingZeros", Dialog::Passkey, Texts{"1234"},
                     Info("已设置蓝牙配对密码: 001234，注意密码长度为6位，重启后生效。"),
                     FrameBytes(kCmdSetPasskey, {0xD2, 0x04, 0x00, 0x00}), "1234"},
        SettingsCase{"NotANumber", Dialog::Passkey, Texts{"12a"}, Warning("输入的密码无效。"),
                     std::nullopt, "0"},
        SettingsCase{"Empty", Dialog::Passkey, Texts{""}, Warning("输入的密码无效。"), std::nullopt,
                     "0"},
        SettingsCase{"NegativeIsInvalid", Dialog::Passkey, Texts{"-5"}, Warning("输入的密码无效。"),
                     std::nullopt, "0"},
        SettingsCase{"EqualDoesNothing", Dialog::Passkey, Texts{"1234"}, std::nullopt, std::nullopt,
                     "1234", [](TDevPara& e) { e.passkey = 1234; }},
        SettingsCase{"Cancel", Dialog::Passkey, std::nullopt, std::nullopt, std::nullopt, "0"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    VidPid, SettingsDialogTest,
    ::testing::Values(SettingsCase{"NewIds", Dialog::VidPid, Texts{"4660", " 22136 "},
                                   Info("已设置新的蓝牙设备ID，重启后生效。"),
                                   FrameBytes(kCmdSetBleVidPid, {0x34, 0x12, 0x78, 0x56}),
                                   "4660,22136"},
                      SettingsCase{"UpperBoundIsAccepted", Dialog::VidPid, Texts{"65535", "1"},
                                   Info("已设置新的蓝牙设备ID，重启后生效。"),
                                   FrameBytes(kCmdSetBleVidPid, {0xFF, 0xFF, 0x01, 0x00}),
                                   "65535,1"},
                      SettingsCase{"VidEmpty", Dialog::VidPid, Texts{"", "2107"},
                                   Warning("输入的ID值无效。"), std::nullopt, "2007,2107"},
                      SettingsCase{"PidEmpty", Dialog::VidPid, Texts{"2007", ""},
                                   Warning("输入的ID值无效。"), std::nullopt, "2007,2107"},
                      SettingsCase{"NotANumber", Dialog::VidPid, Texts{"0x10", "5"},
                                   Warning("输入的ID值无效。"), std::nullopt, "2007,2107"},
                      SettingsCase{"VidZero", Dialog::VidPid, Texts{"0", "2107"},
                                   Warning("设置的ID值不可为\"0\"。"), std::nullopt, "2007,2107"},
                      SettingsCase{"PidZero", Dialog::VidPid, Texts{"2007", "0"},
                                   Warning("设置的ID值不可为\"0\"。"), std::nullopt, "2007,2107"},
                      SettingsCase{"AboveSixteenBits", Dialog::VidPid, Texts{"65536", "1"},
                                   Warning("输入的ID值无效。"), std::nullopt, "2007,2107"},
                      SettingsCase{"Negative", Dialog::VidPid, Texts{"5", "-1"},
                                   Warning("输入的ID值无效。"), std::nullopt, "2007,2107"},
                      SettingsCase{"UnchangedDoesNothing", Dialog::VidPid, Texts{"2007", "2107"},
                                   std::nullopt, std::nullopt, "2007,2107"},
                      SettingsCase{"Cancel", Dialog::VidPid, std::nullopt, std::nullopt,
                                   std::nullopt, "2007,2107"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Step, SettingsDialogTest,
    ::testing::Values(
        SettingsCase{"BoundsAreAccepted", Dialog::Step, Texts{"8", "127"},
                     Info("已设置新的移动最大步长。"), FrameBytes(kCmdSetStep, {8, 127}), "8,127"},
        SettingsCase{"MouseBelow", Dialog::Step, Texts{"7", "64"}, Warning("设置的数值超过范围。"),
                     std::nullopt, "32,64"},
        SettingsCase{"TouchBelow", Dialog::Step, Texts{"32", "7"}, Warning("设置的数值超过范围。"),
                     std::nullopt, "32,64"},
        SettingsCase{"MouseAbove", Dialog::Step, Texts{"128", "64"},
                     Warning("设置的数值超过范围。"), std::nullopt, "32,64"},
        SettingsCase{"TouchAbove", Dialog::Step, Texts{"32", "128"},
                     Warning("设置的数值超过范围。"), std::nullopt, "32,64"},
        SettingsCase{"Empty", Dialog::Step, Texts{"", "64"}, Warning("输入的数值无效。"),
                     std::nullopt, "32,64"},
        SettingsCase{"NotANumber", Dialog::Step, Texts{"32", "x"}, Warning("输入的数值无效。"),
                     std::nullopt, "32,64"},
        SettingsCase{"UnchangedDoesNothing", Dialog::Step, Texts{"32", "64"}, std::nullopt,
                     std::nullopt, "32,64"},
        SettingsCase{"Cancel", Dialog::Step, std::nullopt, std::nullopt, std::nullopt, "32,64"}),
    [](const auto& info) { return std::string(info.param.name); });

struct QueryCase {
  Dialog dialog;
  RecordingPanelView::Query query;
};

TEST_F(SettingsTest, EachDialogShowsItsTitlePromptsAndTheCurrentValues) {
  EntryOf(*device_)->passkey = 42;
  const QueryCase cases[] = {
      {Dialog::Name,
       {"输入不大于16字节UTF8文本作为蓝牙设备名称，空白时还原默认名称",
        {"输入新的名称"},
        {"SIM-1"}}},
      {Dialog::Passkey,
       {"输入不大于999999的6位数值作为蓝牙配对密码，设置0还原默认", {"输入新的密码"}, {"42"}}},
      {Dialog::VidPid, {"设置蓝牙设备ID (0~65535)", {"vid: ", "pid: "}, {"2007", "2107"}}},
      {Dialog::Step,
       {"设置滑动步长 (8~127)", {"鼠标移动最大步长: ", "触摸移动最大步长: "}, {"32", "64"}}},
  };
  for (const QueryCase& c : cases) {
    view_.queries.clear();
    Choose(c.dialog, std::nullopt);
    ASSERT_EQ(view_.queries.size(), 1u);
    EXPECT_EQ(view_.queries[0].title, c.query.title);
    EXPECT_EQ(view_.queries[0].prompts, c.query.prompts);
    EXPECT_EQ(view_.queries[0].initialTexts, c.query.initialTexts);
  }
  EXPECT_TRUE(Frames(*device_).empty());
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(SettingsTest, TheDeviceStoresWhatTheDialogsSent) {
  Choose(Dialog::Name, Texts{"Keyboard"});
  Choose(Dialog::Passkey, Texts{"123456"});
  Choose(Dialog::VidPid, Texts{"1", "2"});
  Choose(Dialog::Step, Texts{"100", "9"});
  const sim::SimSettings settings = device_->Settings();
  EXPECT_EQ(settings.bleName, "Keyboard");
  EXPECT_EQ(settings.passkey, 123456u);
  EXPECT_EQ(settings.vid, 1);
  EXPECT_EQ(settings.pid, 2);
  EXPECT_EQ(settings.stepMouse, 100);
  EXPECT_EQ(settings.stepTouch, 9);
}

TEST_F(SettingsTest, ResetSendsExactlyOneFrameWithTheAuthRandBytesAndShowsNothing) {
  view_.popupAnswers.push_back(PopupItem::Reset);
  Click(DeviceNode(0), MouseButton::Right);

  const auto& system_id = device_->Identity().systemId;
  // code 0x2F, n 2, the two bytes the authentication message carried
  EXPECT_EQ(Frames(*device_),
            (std::vector<Bytes>{FrameBytes(kCmdReset, {system_id[6], system_id[7]})}));
  EXPECT_EQ(device_->ResetCount(), 1);
  EXPECT_TRUE(view_.boxes.empty());
  EXPECT_TRUE(view_.queries.empty());
}

// Hot-plug runs while a dialog is open. The device leaving the table meanwhile
// leaves its old entry untouched, sends nothing and shows nothing.
class DeviceLeavesDuringDialogTest : public SettingsTest,
                                     public ::testing::WithParamInterface<Dialog> {};

TEST_P(DeviceLeavesDuringDialogTest, NothingIsStoredSentOrShown) {
  const std::shared_ptr<TDevPara> entry = EntryOf(*device_);
  const std::string fields = FieldsOf(GetParam(), *entry);
  view_.whileQueryOpen = [&] {
    Unplug(device_);
    panel_->DeviceChange();
    device_->ClearReceivedFrames();
  };
  // Valid, changed values for every dialog.
  const Texts answer = GetParam() == Dialog::Name      ? Texts{"NEW"}
                       : GetParam() == Dialog::Passkey ? Texts{"0"}
                                                       : Texts{"100", "100"};
  Choose(GetParam(), answer);

  ASSERT_EQ(view_.queries.size(), 1u);
  EXPECT_EQ(Engine().Count(), 0);
  EXPECT_EQ(FieldsOf(GetParam(), *entry), fields);
  EXPECT_TRUE(Frames(*device_).empty());
  EXPECT_TRUE(view_.boxes.empty());
}

std::string DialogName(const ::testing::TestParamInfo<Dialog>& info) {
  switch (info.param) {
    case Dialog::Name:
      return "Name";
    case Dialog::Passkey:
      return "Passkey";
    case Dialog::VidPid:
      return "VidPid";
    case Dialog::Step:
      return "Step";
  }
  return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DeviceLeavesDuringDialogTest,
                         ::testing::Values(Dialog::Name, Dialog::Passkey, Dialog::VidPid,
                                           Dialog::Step),
                         DialogName);

TEST_F(SettingsTest, ADeviceReplacedDuringTheDialogIsNotTheOneSet) {
  const auto newcomer = Plug(2);
  view_.whileQueryOpen = [&] {
    Unplug(device_);
    panel_->DeviceChange();  // the newcomer becomes the selected device
  };
  Choose(Dialog::Name, Texts{"NEW"});
  ASSERT_EQ(Engine().CurDevPara(), EntryOf(*newcomer));
  EXPECT_EQ(Codes(*newcomer), (std::vector<std::uint8_t>{kCmdQueryAuth}));
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(SettingsTest, AConfigurationArrivingDuringTheDialogIsOverwrittenByTheAcceptedValue) {
  sim::SimSettings settings = device_->Settings();
  settings.stepMouse = 20;
  device_->SetSettings(settings);
  view_.whileQueryOpen = [&] {
    CmdQueryConfig(EntryOf(*device_).get());
    ASSERT_TRUE(PumpUntil([&] { return EntryOf(*device_)->stepMouse == 20; }));
  };
  Choose(Dialog::Step, Texts{"50", "60"});
  EXPECT_EQ(FieldsOf(Dialog::Step, *EntryOf(*device_)), "50,60");
  EXPECT_EQ(device_->Settings().stepMouse, 50);
}

}  // namespace
}  // namespace zek::uitest
