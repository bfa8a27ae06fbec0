// The whole program on simulated devices through the real Win32 path: the tree
// as the tree control holds it, real clicks on its items and on the controls, the
// device menu and its dialogs answered from another thread, and WM_DEVICECHANGE.
#include <windows.h>

#include <dbt.h>

#include "platform/windows/app/tests/program_fixture.h"
#include "sim/sim_hid_api.h"

namespace zek::win::apptest {
namespace {

using sim::SimSlot;
using sim::SlotLink;
using testing::PressButton;
using testing::PressMenuKeys;
using testing::SetEditTexts;

// Tree pictures.
constexpr int kDevice = 1;
constexpr int kDeviceSelected = 2;
constexpr int kIdle = 3;
constexpr int kIdleSelected = 4;
constexpr int kLinked = 5;
constexpr int kLinkedSelected = 6;
constexpr int kNoSlot = 7;
constexpr int kNoSlotSelected = 8;

constexpr int kVolumeUpButton = 9;  // Button10, "音量+"
constexpr int kHomeButton = 0;      // Button1, "主页"

// What a query answers with: report ID 0, code, length 0, check byte = code.
const Bytes kQueryStatus = {0x00, 0x30, 0x00, 0x30};
const Bytes kQueryAuth = {0x00, 0x34, 0x00, 0x34};

class ProgramWindowTest : public ProgramTest {
 protected:
  // Two devices as the demo has them: the first with a connected and a connecting
  // slot, the second under the default name "ZEK" with its third slot connected
  // and its script running at power-up.
  void PlugTwo() {
    first_ = Plug(1, {SimSlot{SlotLink::Connected, -58}, SimSlot{SlotLink::Connecting, 0}});
    second_ = Plug(2, {SimSlot{}, SimSlot{}, SimSlot{SlotLink::Connected, -71}});
    sim::SimSettings settings = second_->Settings();
    settings.bleName = "ZEK";
    settings.autoScript = true;
    second_->SetSettings(settings);
  }

  std::shared_ptr<sim::SimDevice> first_;
  std::shared_ptr<sim::SimDevice> second_;
};

TEST_F(ProgramWindowTest, TreeShowsEveryDeviceWithItsSlotsOnceItsStatusArrives) {
  PlugTwo();
  // Says nothing: its nodes keep the texts they were created with.
  auto silent = Plug(3);
  silent->SetFaults({.silent = true});
  Open();

  const std::vector<DeviceView> expected = {
      // The first device is the selected node, so its linked slots show orange.
      {{"ZEK-SIM", kDevice, kDeviceSelected},
       {{"已连接  RSSI: -58dB", kLinkedSelected, kLinkedSelected},
        {"正在连接", kLinkedSelected, kLinkedSelected},
        {"空闲", kIdle, kIdleSelected}}},
      // The default name reads as "ZEK-" and the serial number.
      {{"ZEK-ZEKSIM0002", kDevice, kDeviceSelected},
       {{"空闲", kIdle, kIdleSelected},
        {"空闲", kIdle, kIdleSelected},
        {"已连接  RSSI: -71dB", kLinked, kLinkedSelected}}},
      // Product string "-" serial number, slot numbers; no slot reported yet.
      {{"ZEK device simulator-ZEKSIM0003", kDevice, kDeviceSelected},
       {{"0", kNoSlot, kNoSlotSelected},
        {"1", kNoSlot, kNoSlotSelected},
        {"2", kNoSlot, kNoSlotSelected}}},
  };
  EXPECT_TRUE(PumpUntil([&] { return ReadTree(Tree()) == expected; }));
  EXPECT_EQ(ReadTree(Tree()), expected);
  EXPECT_EQ(SelectedItem(Tree()), TreeItemAt(Tree(), 0));

  // A status the device sends unasked reaches the tree through the reader, the
  // dispatcher's wake-up message and the window.
  second_->SetSlot(0, SimSlot{SlotLink::Connecting, -80});
  second_->SendStatus();
  const ItemView connecting = {"正在连接  RSSI: -80dB", kLinked, kLinkedSelected};
  EXPECT_TRUE(PumpUntil([&] { return ReadTree(Tree()).at(1).slots.at(0) == connecting; }));
  EXPECT_EQ(ReadTree(Tree()).at(1).slots.at(0), connecting);
}

TEST_F(ProgramWindowTest, ClickingANodeOfAnotherDeviceSelectsItAndAsksItsStatus) {
  PlugTwo();
  OpenServed();
  struct Case {
    const char* what;
    int device;
    int slot;  // -1: the device node
    std::vector<Bytes> first_frames;
    std::vector<Bytes> second_frames;
  };
  const Case cases[] = {
      {"second device", 1, -1, {}, {kQueryStatus}},
      {"slot of the selected device", 1, 1, {}, {}},
      {"slot of the other device", 0, 0, {kQueryStatus}, {}},
      {"selected device again", 0, -1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClickItem(TreeItemAt(Tree(), c.device, c.slot));
    EXPECT_EQ(Frames(*first_), c.first_frames);
    EXPECT_EQ(Frames(*second_), c.second_frames);
    EXPECT_EQ(SelectedItem(Tree()), TreeItemAt(Tree(), c.device, c.slot));
    ForgetFrames();
  }
}

TEST_F(ProgramWindowTest, MediaKeyButtonSendsPressAndReleaseToTheClickedTarget) {
  PlugTwo();
  OpenServed();
  struct Case {
    const char* what;
    int slot;  // of the first device; -1: the device node
    int button;
    std::uint16_t usage;
    Bytes press;
    Bytes release;
  };
  // CmdHidData: report ID 0, command 0x10 | (1 << slot) or 0x1F for every slot,
  // length 3, consumer report (ID 4, usage little-endian), check byte.
  const Case cases[] = {
      {"音量+ to every slot",
       -1,
       kVolumeUpButton,
       0x0E9,
       {0x00, 0x1F, 0x03, 0x04, 0xE9, 0x00, 0xF1},
       {0x00, 0x1F, 0x03, 0x04, 0x00, 0x00, 0x18}},
      {"音量+ to slot 0",
       0,
       kVolumeUpButton,
       0x0E9,
       {0x00, 0x11, 0x03, 0x04, 0xE9, 0x00, 0xFF},
       {0x00, 0x11, 0x03, 0x04, 0x00, 0x00, 0x16}},
      {"主页 to slot 1",
       1,
       kHomeButton,
       0x223,
       {0x00, 0x12, 0x03, 0x04, 0x23, 0x02, 0x34},
       {0x00, 0x12, 0x03, 0x04, 0x00, 0x00, 0x15}},
  };
  ShowPage(kDirectPage);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClickItem(TreeItemAt(Tree(), 0, c.slot));
    ForgetFrames();
    std::vector<sim::VirtualHostState> hosts_before;
    for (int slot = 0; slot < sim::kSimSlotCount; ++slot)
      hosts_before.push_back(first_->Host(slot));
    ClickControl(MediaButtonId(c.button));
    EXPECT_EQ(Frames(*first_), (std::vector<Bytes>{c.press, c.release}));
    EXPECT_TRUE(Frames(*second_).empty());
    // The hosts behind the addressed slots saw the key go down and up; the others
    // saw nothing.
    for (int slot = 0; slot < sim::kSimSlotCount; ++slot) {
      SCOPED_TRACE(slot);
      const sim::VirtualHostState host = first_->Host(slot);
      const sim::VirtualHostState& before = hosts_before[static_cast<std::size_t>(slot)];
      if (c.slot < 0 || c.slot == slot) {
        EXPECT_EQ(host.consumerReports, before.consumerReports + 2);
        ASSERT_FALSE(host.consumerPressed.empty());
        EXPECT_EQ(host.consumerPressed.back(), c.usage);
        EXPECT_EQ(host.consumer, 0);
      } else {
        EXPECT_EQ(host.consumerReports, before.consumerReports);
      }
    }
  }
}

TEST_F(ProgramWindowTest, SwitchesAndCheckBoxesActOnRealClicks) {
  PlugTwo();
  OpenServed();
  // CmdRunScript: report ID 0, code 0x41, length 1, run flag, check byte.
  ClickControl(ControlId::ScriptSwitch);
  EXPECT_EQ(Frames(*first_), (std::vector<Bytes>{{0x00, 0x41, 0x01, 0x01, 0x41}}));
  EXPECT_TRUE(first_->ScriptRunning());
  ForgetFrames();
  ClickControl(ControlId::ScriptSwitch);
  EXPECT_EQ(Frames(*first_), (std::vector<Bytes>{{0x00, 0x41, 0x01, 0x00, 0x40}}));
  EXPECT_FALSE(first_->ScriptRunning());

  ShowPage(kDirectPage);
  HWND touch = Control(ControlId::TouchCheck);
  EXPECT_FALSE(IsWindowEnabled(touch));
  ClickControl(ControlId::MouseCheck);
  EXPECT_EQ(SendMessageW(Control(ControlId::MouseCheck), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(IsWindowEnabled(touch));

  // Direct control on: its hint shows and the options are locked until it is off.
  HWND hint = Control(ControlId::HintPanel);
  ClickControl(ControlId::DirectSwitch);
  EXPECT_TRUE(IsWindowVisible(hint));
  for (ControlId option :
       {ControlId::KeyboardCheck, ControlId::MouseCheck, ControlId::TouchCheck}) {
    EXPECT_FALSE(IsWindowEnabled(Control(option))) << static_cast<int>(option);
  }
  ClickControl(ControlId::DirectSwitch);
  EXPECT_FALSE(IsWindowVisible(hint));
  for (ControlId option :
       {ControlId::KeyboardCheck, ControlId::MouseCheck, ControlId::TouchCheck}) {
    EXPECT_TRUE(IsWindowEnabled(Control(option))) << static_cast<int>(option);
  }
  // None of it is a device command.
  ForgetFrames();
  ClickControl(ControlId::MouseCheck);
  EXPECT_FALSE(IsWindowEnabled(touch));
  EXPECT_TRUE(Frames(*first_).empty());
}

TEST_F(ProgramWindowTest, RightClickOnADeviceNodeOpensItsMenuAndRunsTheChosenItem) {
  PlugTwo();
  OpenServed();
  struct Case {
    const char* what;
    int device;
    std::vector<WPARAM> keys;
    bool checked;  // the auto-run item, from the device's configuration
    std::vector<Bytes> first_frames;
    std::vector<Bytes> second_frames;
  };
  // CmdReset: report ID 0, code 0x2F, length 2, the two bytes the device's
  // authentication carried (its system ID bytes 6 and 7: 01 C3), check byte.
  const Bytes reset = {0x00, 0x2F, 0x02, 0x01, 0xC3, 0xEF};
  const Case cases[] = {
      {"other device, dismissed", 1, {VK_ESCAPE}, true, {}, {kQueryStatus}},
      {"复位重启 from the bottom", 0, {VK_UP, VK_RETURN}, false, {kQueryStatus, reset}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetFrames();
    const std::vector<WPARAM> keys = c.keys;
    auto answer = AnswerInTurn(
        ui_thread_, {{L"#32768", [&keys](SeenWindow& menu) { PressMenuKeys(menu.hwnd, keys); }}});
    HTREEITEM item = TreeItemAt(Tree(), c.device);
    ClickItem(item, /*right=*/true);  // the menu's loop runs inside the click
    const std::vector<SeenWindow> seen = answer.get();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].menu_items.front(), "上电自动运行脚本");
    EXPECT_EQ(seen[0].menu_checked.front(), c.checked);
    EXPECT_EQ(seen[0].menu_items.back(), "复位重启");
    // Where the pointer went down.
    RECT rect{};
    TreeView_GetItemRect(Tree(), item, &rect, TRUE);
    POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(Tree(), &at);
    EXPECT_EQ(seen[0].rect.left, at.x);
    EXPECT_EQ(seen[0].rect.top, at.y);
    EXPECT_EQ(Frames(*first_), c.first_frames);
    EXPECT_EQ(Frames(*second_), c.second_frames);
  }
  EXPECT_EQ(first_->ResetCount(), 1);
  EXPECT_EQ(second_->ResetCount(), 0);
}

TEST_F(ProgramWindowTest, SettingsFromTheMenuAreAskedSentAndConfirmed) {
  PlugTwo();
  OpenServed();
  struct Case {
    const char* what;
    int downs;  // from the top; the menu skips its separator
    std::string title;
    std::vector<std::string> shown;  // the dialog's initial texts
    std::vector<std::string> typed;
    Bytes frame;
    std::string confirmation;
  };
  const Case cases[] = {
      // CmdSetBleName: 0, 0x4D, length 10, "ZEK-" and 蓝 牙 in UTF-8, check byte.
      {"name",
       2,
       "输入不大于16字节UTF8文本作为蓝牙设备名称，空白时还原默认名称",
       {"ZEK-SIM"},
       {"ZEK-蓝牙"},
       {0x00, 0x4D, 0x0A, 'Z', 'E', 'K', '-', 0xE8, 0x93, 0x9D, 0xE7, 0x89, 0x99, 0x2F},
       "已设置新名称, 重启后生效。"},
      // CmdSetBleVidPid: 0, 0x4E, length 4, vid 1234 and pid 5678 little-endian, check.
      {"vid and pid",
       3,
       "设置蓝牙设备ID (0~65535)",
       {"2007", "2107"},
       {"1234", "5678"},
       {0x00, 0x4E, 0x04, 0xD2, 0x04, 0x2E, 0x16, 0xA4},
       "已设置新的蓝牙设备ID，重启后生效。"},
      // CmdSetPasskey: 0, 0x4C, length 4, 1234 as 32 bits little-endian, check.
      {"passkey",
       4,
       "输入不大于999999的6位数值作为蓝牙配对密码，设置0还原默认",
       {"0"},
       {"1234"},
       {0x00, 0x4C, 0x04, 0xD2, 0x04, 0x00, 0x00, 0x9E},
       "已设置蓝牙配对密码: 001234，注意密码长度为6位，重启后生效。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetFrames();
    std::vector<WPARAM> keys(static_cast<std::size_t>(c.downs), VK_DOWN);
    keys.push_back(VK_RETURN);
    const std::vector<std::string> typed = c.typed;
    auto answer = AnswerInTurn(
        ui_thread_, {{L"#32768", [keys](SeenWindow& menu) { PressMenuKeys(menu.hwnd, keys); }},
                     {L"#32770",
                      [typed](SeenWindow& query) {
                        SetEditTexts(query.hwnd, typed);
                        PressButton(query.hwnd, IDOK);
                      }},
                     {L"#32770", [](SeenWindow& box) { PressButton(box.hwnd, IDOK); }}});
    ClickItem(TreeItemAt(Tree(), 0), /*right=*/true);
    const std::vector<SeenWindow> seen = answer.get();
    ASSERT_EQ(seen.size(), 3u);
    const SeenWindow& query = seen[1];
    EXPECT_EQ(query.caption, c.title);
    EXPECT_EQ(query.edits, c.shown);
    EXPECT_EQ(query.owner, window_->handle());
    const SeenWindow& box = seen[2];
    EXPECT_EQ(box.caption, "设置");
    EXPECT_EQ(box.message_text, c.confirmation);
    EXPECT_EQ(box.icon, LoadIconW(nullptr, IDI_INFORMATION));
    EXPECT_EQ(Frames(*first_), std::vector<Bytes>{c.frame});
    EXPECT_TRUE(Frames(*second_).empty());
  }
  // The device took them.
  const sim::SimSettings settings = first_->Settings();
  EXPECT_EQ(settings.bleName, "ZEK-蓝牙");
  EXPECT_EQ(settings.vid, 1234);
  EXPECT_EQ(settings.pid, 5678);
  EXPECT_EQ(settings.passkey, 1234u);
}

TEST_F(ProgramWindowTest, DeviceChangeReconcilesTheTreeWithTheDevicesPluggedNow) {
  PlugTwo();
  OpenServed();
  const std::vector<DeviceView> before = ReadTree(Tree());
  ASSERT_EQ(before.size(), 2u);

  // Nothing changed: nothing happens.
  SendMessageW(window_->handle(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
  EXPECT_EQ(ReadTree(Tree()), before);
  EXPECT_TRUE(Frames(*first_).empty());
  EXPECT_TRUE(Frames(*second_).empty());

  // A device comes: a node of its own at the end, and it alone is asked to
  // authenticate itself.
  auto third = Plug(3);
  SendMessageW(window_->handle(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
  std::vector<DeviceView> tree = ReadTree(Tree());
  ASSERT_EQ(tree.size(), 3u);
  EXPECT_EQ(tree[2].node.text, "ZEK device simulator-ZEKSIM0003");
  EXPECT_EQ(Frames(*third), std::vector<Bytes>{kQueryAuth});
  EXPECT_TRUE(Frames(*first_).empty());
  EXPECT_TRUE(Frames(*second_).empty());
  EXPECT_TRUE(PumpUntil([&] { return Served(*third); }));
  EXPECT_TRUE(PumpUntil([&] { return ReadTree(Tree()).at(2).node.text == "ZEK-SIM"; }));

  // The first device goes: its node goes with its slots, the others stay as they
  // were, and the third keeps what its status showed.
  const DeviceView third_shown = ReadTree(Tree()).at(2);
  sim::TheSimBus().Unplug(first_);
  SendMessageW(window_->handle(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
  tree = ReadTree(Tree());
  EXPECT_EQ(tree, (std::vector<DeviceView>{before[1], third_shown}));
}

}  // namespace
}  // namespace zek::win::apptest
