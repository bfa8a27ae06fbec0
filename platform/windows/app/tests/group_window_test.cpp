// Group control through the real Win32 tree: check boxes on device nodes only, real
// clicks on them, a media key reaching every checked device's hosts, and the count
// in the status bar.
#include <windows.h>

#include <string>

#include "platform/windows/app/tests/program_fixture.h"

namespace zek::win::apptest {
namespace {

constexpr int kVolumeUpButton = 9;  // Button10, "音量+"
constexpr std::uint16_t kUsageVolumeUp = 0x0E9;
constexpr WPARAM kGroupPanel = 0;
// In a check-box tree, state image 1 is the empty box; 0 would mean no box at all.
constexpr UINT kUncheckedBox = INDEXTOSTATEIMAGEMASK(1);

class GroupWindowTest : public ProgramTest {
 protected:
  UINT StateImage(HTREEITEM item) const {
    // Only the state-image bits are returned, so a slot node without a box reads 0.
    return TreeView_GetItemState(Tree(), item, TVIS_STATEIMAGEMASK);
  }
  std::wstring GroupPanelText() const {
    wchar_t text[128] = {};
    // Status-bar panel 0 holds the group count and stays empty while no device is checked.
    SendMessageW(Control(ControlId::StatusBar), SB_GETTEXTW, kGroupPanel,
                 reinterpret_cast<LPARAM>(text));
    return text;
  }
};

TEST_F(GroupWindowTest, CheckedDevicesGetTheMediaKeyAndTheStatusBarCountsThem) {
  for (int i = 1; i <= 3; ++i) Plug(i);
  OpenServed();
  for (int d = 0; d < 3; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(StateImage(TreeItemAt(Tree(), d)), kUncheckedBox);
    for (int slot = 0; slot < sim::kSimSlotCount; ++slot) {
      EXPECT_EQ(StateImage(TreeItemAt(Tree(), d, slot)), 0u) << "a slot node has no box";
    }
  }
  EXPECT_EQ(GroupPanelText(), L"");

  ClickBox(1);
  ClickBox(2);
  ASSERT_TRUE(PumpUntil([&] { return GroupPanelText() == L"群控：2台设备"; }));
  EXPECT_EQ(TreeView_GetCheckState(Tree(), TreeItemAt(Tree(), 1)), 1u);
  EXPECT_EQ(TreeView_GetCheckState(Tree(), TreeItemAt(Tree(), 0)), 0u);
  EXPECT_EQ(SelectedItem(Tree()), TreeItemAt(Tree(), 0)) << "a box click selects nothing";

  ShowPage(kDirectPage);
  ClickControl(MediaButtonId(kVolumeUpButton));
  // The two reports on slot 0 are a press and a release. All three devices must get them: the two
  // checked ones, and device 0, which is unchecked but is the selected node.
  ASSERT_TRUE(PumpUntil([&] {
    return std::all_of(devices_.begin(), devices_.end(),
                       [](const auto& d) { return d->Host(0).consumerReports == 2; });
  }));
  for (const auto& device : devices_) {
    EXPECT_EQ(device->Host(0).consumerPressed, std::vector<std::uint16_t>{kUsageVolumeUp});
  }

  // A second click on the same box unchecks it, so the count drops from 2 to 1.
  ClickBox(2);
  ASSERT_TRUE(PumpUntil([&] { return GroupPanelText() == L"群控：1台设备"; }));
}

}  // namespace
}  // namespace zek::win::apptest
