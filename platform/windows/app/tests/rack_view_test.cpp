// The tree at the scale of a rack, in the real window: the compact view from the
// system menu and back to the full view unchanged; a round of status messages
// from 32 devices writes only what changed and keeps the tree's scroll position
// and selection.
#include <gtest/gtest.h>

#include "platform/windows/app/tests/program_fixture.h"
#include "platform/windows/window/view_menu.h"

namespace zek::win::apptest {
namespace {

using testing::PressMenuKeys;

constexpr int kRackDevices = 32;
constexpr int kFullPictureSize = 32;
constexpr int kCompactPictureSize = 20;
constexpr int kLinesScrolled = 3;
constexpr UINT_PTR kCounterId = 7;
constexpr int kTipChars = 256;
constexpr int kGroupPanelWidth = 279;
constexpr WPARAM kSerialPanel = 2;

class RackViewTest : public ProgramTest {
 protected:
  void TearDown() override {
    if (counting_) RemoveWindowSubclass(Tree(), CountSetItem, kCounterId);
    ProgramTest::TearDown();
  }

  void SwitchViewFromTheSystemMenu() {
    SendMessageW(window_->handle(), WM_SYSCOMMAND, kCompactViewCommand, 0);
    Pump();
  }
  bool MenuChecked() const {
    return (GetMenuState(GetSystemMenu(window_->handle(), FALSE), kCompactViewCommand,
                         MF_BYCOMMAND) &
            MF_CHECKED) != 0;
  }
  int PictureSize() const {
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(TreeView_GetImageList(Tree(), TVSIL_NORMAL), &width, &height);
    return width;
  }
  int DevicesOpen() const {
    int open = 0;
    for (int d = 0; d < static_cast<int>(devices_.size()); ++d) {
      if (TreeView_GetItemState(Tree(), TreeItemAt(Tree(), d), TVIS_EXPANDED) & TVIS_EXPANDED) {
        ++open;
      }
    }
    return open;
  }

  // Every device's status as it reports it now, applied on the UI thread one
  // message after another, as the dispatcher hands them over.
  void ApplyStatusRound() {
    for (const auto& device : devices_) {
      controller_->Engine().ApplyDeviceReport(device->Identity().serialNumber,
                                              device->StatusMessage());
    }
    Pump();
  }

  // Counts TVM_SETITEMW sent to the tree: each one repaints its item.
  void CountSetItems() {
    counting_ = SetWindowSubclass(Tree(), CountSetItem, kCounterId,
                                  reinterpret_cast<DWORD_PTR>(&set_items_)) != FALSE;
    ASSERT_TRUE(counting_);
  }
  static LRESULT CALLBACK CountSetItem(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                       UINT_PTR, DWORD_PTR count) {
    if (message == TVM_SETITEMW) ++*reinterpret_cast<int*>(count);
    return DefSubclassProc(hwnd, message, wparam, lparam);
  }

  bool counting_ = false;
  int set_items_ = 0;
};

TEST_F(RackViewTest, TheSystemMenuSwitchesToOneRowPerDeviceAndBackToTheFullViewUnchanged) {
  for (int number = 1; number <= 3; ++number) Plug(number);
  OpenServed();
  const std::vector<DeviceView> full = ReadTree(Tree());
  const int full_height = TreeView_GetItemHeight(Tree());
  ASSERT_EQ(full.size(), 3u);
  EXPECT_EQ(full[1].node.text, "ZEK-SIM");
  EXPECT_EQ(DevicesOpen(), 3);
  EXPECT_FALSE(MenuChecked());

  SwitchViewFromTheSystemMenu();
  EXPECT_TRUE(MenuChecked());
  EXPECT_TRUE(window_->TreeCompact());
  EXPECT_EQ(DevicesOpen(), 0) << "slots open on demand";
  EXPECT_EQ(PictureSize(), kCompactPictureSize);
  EXPECT_LT(TreeView_GetItemHeight(Tree()), full_height);
  const std::vector<DeviceView> compact = ReadTree(Tree());
  ASSERT_EQ(compact.size(), 3u);
  EXPECT_EQ(compact[1].node.text, "ZEK-SIM  ZEKSIM0002  主机 0/3");
  EXPECT_EQ(compact[1].slots, full[1].slots);
  EXPECT_EQ(TreeView_GetSelection(Tree()), TreeItemAt(Tree(), 0)) << "the lead stays selected";

  SwitchViewFromTheSystemMenu();
  EXPECT_FALSE(MenuChecked());
  EXPECT_EQ(ReadTree(Tree()), full);
  EXPECT_EQ(TreeView_GetItemHeight(Tree()), full_height);
  EXPECT_EQ(PictureSize(), kFullPictureSize);
  EXPECT_EQ(DevicesOpen(), 3);
}

// The serial beside a name that hides it: the node's tooltip, and the status bar's
// part at the right end for the selected device.
TEST_F(RackViewTest, TheTooltipAndTheStatusBarNameTheSerialOfARenamedDevice) {
  for (int number = 1; number <= 2; ++number) Plug(number, {{sim::SlotLink::Connected, -60}});
  OpenServed();
  TVITEMW item{};
  item.mask = TVIF_PARAM;
  item.hItem = TreeItemAt(Tree(), 1);
  ASSERT_TRUE(TreeView_GetItem(Tree(), &item));
  wchar_t text[kTipChars] = {};
  NMTVGETINFOTIPW tip{};
  tip.hdr.hwndFrom = Tree();
  tip.hdr.idFrom = GetDlgCtrlID(Tree());
  tip.hdr.code = TVN_GETINFOTIPW;
  tip.pszText = text;
  tip.cchTextMax = kTipChars;
  tip.hItem = item.hItem;
  tip.lParam = item.lParam;
  SendMessageW(window_->handle(), WM_NOTIFY, tip.hdr.idFrom, reinterpret_cast<LPARAM>(&tip));
  EXPECT_EQ(std::wstring(text),
            L"ZEK-SIM\r\n序列号：ZEKSIM0002\r\n槽1：已连接  RSSI: -60dB\r\n槽2：空闲\r\n槽3：空闲");

  HWND status = Control(ControlId::StatusBar);
  int parts[4] = {};
  ASSERT_EQ(SendMessageW(status, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(parts)), 3);
  EXPECT_EQ(parts[0], kGroupPanelWidth) << "the group's part stays as it is";
  wchar_t serial[kTipChars] = {};
  SendMessageW(status, SB_GETTEXTW, kSerialPanel, reinterpret_cast<LPARAM>(serial));
  EXPECT_EQ(std::wstring(serial), L"序列号：ZEKSIM0001");
  ClickItem(TreeItemAt(Tree(), 1, 0));
  SendMessageW(status, SB_GETTEXTW, kSerialPanel, reinterpret_cast<LPARAM>(serial));
  EXPECT_EQ(std::wstring(serial), L"序列号：ZEKSIM0002");
}

// The tree's own menu: a right click where no device is, or the menu key.
TEST_F(RackViewTest, TheTreeMenuSwitchesTheViewFromEmptySpaceOrTheKeyboard) {
  for (int number = 1; number <= 3; ++number) Plug(number);
  OpenServed();
  RECT client{};
  GetClientRect(Tree(), &client);
  // The view is the menu's last item, after the group commands.
  const std::vector<WPARAM> choose = {VK_UP, VK_RETURN};

  auto answer = AnswerInTurn(
      ui_thread_, {{L"#32768", [&choose](SeenWindow& menu) { PressMenuKeys(menu.hwnd, choose); }}});
  testing::PostClick(Tree(), {client.right / 2, client.bottom - 1}, /*right=*/true);
  Pump();
  std::vector<SeenWindow> seen = answer.get();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].menu_items,
            (std::vector<std::string>{"全选\tCtrl+A", "全不选", "反选", "-", "紧凑视图"}));
  EXPECT_FALSE(seen[0].menu_checked.back());
  EXPECT_TRUE(window_->TreeCompact());
  EXPECT_EQ(DevicesOpen(), 0);

  answer = AnswerInTurn(
      ui_thread_, {{L"#32768", [&choose](SeenWindow& menu) { PressMenuKeys(menu.hwnd, choose); }}});
  SendMessageW(Tree(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Tree()), -1);
  Pump();
  seen = answer.get();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].menu_checked.back());
  EXPECT_FALSE(window_->TreeCompact());
  EXPECT_EQ(DevicesOpen(), 3);
}

class StatusRoundTest : public RackViewTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StatusRoundTest, WritesOnlyWhatChangedAndKeepsScrollPositionAndSelection) {
  for (int number = 1; number <= kRackDevices; ++number) Plug(number);
  OpenServed();
  if (GetParam()) SwitchViewFromTheSystemMenu();
  ApplyStatusRound();
  // Every device added after it left the lead where it was: at the top, in view.
  EXPECT_EQ(TreeView_GetFirstVisible(Tree()), TreeItemAt(Tree(), 0));
  ClickItem(TreeItemAt(Tree(), 2));
  ASSERT_EQ(TreeView_GetSelection(Tree()), TreeItemAt(Tree(), 2));
  for (int line = 0; line < kLinesScrolled; ++line) {
    SendMessageW(Tree(), WM_VSCROLL, SB_LINEDOWN, 0);
  }
  Pump();
  const int position = GetScrollPos(Tree(), SB_VERT);
  const HTREEITEM first_visible = TreeView_GetFirstVisible(Tree());
  ASSERT_EQ(position, kLinesScrolled);
  const std::vector<DeviceView> before = ReadTree(Tree());
  CountSetItems();

  ApplyStatusRound();
  EXPECT_EQ(set_items_, 0) << "nothing changed, nothing repainted";
  EXPECT_EQ(ReadTree(Tree()), before);

  // Every device's first host connects: one text and one picture per device change.
  for (const auto& device : devices_) device->SetSlot(0, {sim::SlotLink::Connected, -60});
  ApplyStatusRound();
  EXPECT_GT(set_items_, 0);
  EXPECT_LE(set_items_, 3 * kRackDevices) << "slot text, slot picture, compact row";
  EXPECT_EQ(ReadTree(Tree())[31].slots[0].text, "已连接  RSSI: -60dB");

  EXPECT_EQ(GetScrollPos(Tree(), SB_VERT), position);
  EXPECT_EQ(TreeView_GetFirstVisible(Tree()), first_visible);
  EXPECT_EQ(TreeView_GetSelection(Tree()), TreeItemAt(Tree(), 2));
  EXPECT_EQ(controller_->Engine().CurDevPara(), controller_->Engine().EntryAt(2));
}

INSTANTIATE_TEST_SUITE_P(Views, StatusRoundTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Compact" : "Full"; });

}  // namespace
}  // namespace zek::win::apptest
