// The tree at the scale of a rack, in the real window: the compact view from the
// system menu and back to the full view unchanged; a round of status messages
// from 32 devices writes only what changed and keeps the tree's scroll position
// and selection.
#include <gtest/gtest.h>

#include "platform/windows/app/tests/program_fixture.h"
#include "platform/windows/window/view_menu.h"

namespace zek::win::apptest {
namespace {

constexpr int kRackDevices = 32;
constexpr int kFullPictureSize = 32;
constexpr int kCompactPictureSize = 20;
constexpr int kLinesScrolled = 3;
constexpr UINT_PTR kCounterId = 7;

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
