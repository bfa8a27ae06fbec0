// Through the real Win32 window: the group kept in its file across a restart of the
// panel (a member not attached joining once admitted), the tree's group menu and
// Ctrl+A, and "关于" and "帮助 (F1)" in the system menu.
#include <windows.h>
// After windows.h, which it needs.
#include <dbt.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/windows/app/tests/program_fixture.h"
#include "platform/windows/io/group_store_file.h"
#include "platform/windows/window/help_menu.h"
#include "platform/windows/window/wide_text.h"
#include "sim/sim_hid_api.h"
#include "ui/group_file.h"

namespace zek::win::apptest {
namespace {

namespace fs = std::filesystem;
using testing::PressButton;
using testing::PressMenuKeys;

constexpr WPARAM kGroupPanel = 0;
constexpr int kMenuTextCapacity = 64;

class KeptGroupWindowTest : public ProgramTest {
 protected:
  void SetUp() override {
    // group_store_ is set before any Open, so the controller reads and writes the group through
    // this file. Removing the folder first means no group kept by an earlier run is loaded.
    ProgramTest::SetUp();
    folder_ = fs::temp_directory_path() / L"zek-kept-group-window-test";
    fs::remove_all(folder_);
    store_ = std::make_unique<GroupStoreFile>(folder_.wstring(), kGroupFileName);
    group_store_ = store_.get();
  }
  void TearDown() override {
    // The program is closed and freed before the folder and its file are deleted.
    ProgramTest::TearDown();
    fs::remove_all(folder_);
  }

  std::wstring GroupPanelText() const {
    wchar_t text[128] = {};
    SendMessageW(Control(ControlId::StatusBar), SB_GETTEXTW, kGroupPanel,
                 reinterpret_cast<LPARAM>(text));
    return text;
  }
  // Check states of the device nodes, in tree order: 1 checked, 0 not.
  std::vector<UINT> Boxes() const {
    std::vector<UINT> boxes;
    for (HTREEITEM root = TreeView_GetRoot(Tree()); root != nullptr;
         root = TreeView_GetNextSibling(Tree(), root)) {
      boxes.push_back(TreeView_GetCheckState(Tree(), root));
    }
    return boxes;
  }
  GroupSerials Kept() const {
    // A file that fails to parse yields the one-entry group "<damaged>", so it can never match an
    // expected list, not even an empty one.
    return ParseGroupFile(store_->Read().text).value_or(GroupSerials{"<damaged>"});
  }
  bool ServedAll() const {
    return std::all_of(devices_.begin(), devices_.end(),
                       [this](const auto& device) { return Served(*device); });
  }
  // A right click on the tree's empty area, the group menu answered with `keys`.
  std::vector<SeenWindow> GroupMenu(const std::vector<WPARAM>& keys) {
    RECT client{};
    GetClientRect(Tree(), &client);
    // The point sits four pixels above the bottom of the tree, centred. With only a few nodes it
    // lies below the last one, and the hit test below confirms that.
    const POINT blank{(client.left + client.right) / 2, client.bottom - 4};
    TVHITTESTINFO hit{};
    hit.pt = blank;
    EXPECT_EQ(TreeView_HitTest(Tree(), &hit), nullptr) << "no empty area below the nodes";
    // The answerer starts before the click is posted, so it is already waiting for the menu's
    // window class when the UI thread opens the menu during Pump.
    auto answer = AnswerInTurn(
        ui_thread_, {{L"#32768", [keys](SeenWindow& menu) { PressMenuKeys(menu.hwnd, keys); }}});
    testing::PostClick(Tree(), blank, /*right=*/true);
    Pump();
    // Blocks until the helper thread has answered the menu and seen it close, or found no menu.
    return answer.get();
  }

  fs::path folder_;
  std::unique_ptr<GroupStoreFile> store_;
};

TEST_F(KeptGroupWindowTest, TheGroupIsRestoredAfterARestartAndAnAbsentMemberRejoins) {
  for (int i = 1; i <= 3; ++i) Plug(i);
  OpenServed();
  ClickBox(0);
  ClickBox(2);
  ASSERT_TRUE(PumpUntil([&] { return GroupPanelText() == L"群控：2台设备"; }));
  // The file lists the serials of the first and third devices, in tree order.
  EXPECT_EQ(Kept(), (GroupSerials{"ZEKSIM0001", "ZEKSIM0003"}));

  CloseProgram();
  const auto third = devices_[2];
  // With the panel closed, the third device leaves the bus, so the restarted panel finds two
  // devices while the file still names the third.
  sim::TheSimBus().Unplug(third);
  devices_.pop_back();
  OpenServed();
  // The first device comes back checked. The absent third device is not counted, so the status bar
  // shows one device.
  EXPECT_EQ(Boxes(), (std::vector<UINT>{1, 0}));
  EXPECT_EQ(GroupPanelText(), L"群控：1台设备");

  devices_.push_back(third);
  ASSERT_TRUE(sim::TheSimBus().Plug(third));
  // The panel looks at the bus again only after this device-change notice.
  SendMessageW(window_->handle(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
  // All three devices must be served before the count is checked, since the kept member rejoins
  // only once admitted.
  ASSERT_TRUE(PumpUntil([&] { return ServedAll() && Boxes().size() == 3; }));
  ASSERT_TRUE(PumpUntil([&] { return GroupPanelText() == L"群控：2台设备"; }));
  EXPECT_EQ(Boxes(), (std::vector<UINT>{1, 0, 1}));
}

TEST_F(KeptGroupWindowTest, TheTreesMenuChecksAllNoneOrTheOthers) {
  Plug(1);
  Plug(2);
  OpenServed();
  ClickBox(1);
  ASSERT_TRUE(PumpUntil([&] { return Boxes() == std::vector<UINT>{0, 1}; }));

  struct Step {
    const char* what;
    std::vector<WPARAM> keys;
    std::vector<UINT> boxes;
  };
  // Starting from {0, 1}: three downs reach the third item, which inverts the boxes to {1, 0}; one
  // down reaches the first item, which checks all, {1, 1}; two downs reach the second item, which
  // clears all, {0, 0}.
  const Step steps[] = {
      {"反选", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, {1, 0}},
      {"全选", {VK_DOWN, VK_RETURN}, {1, 1}},
      {"全不选", {VK_DOWN, VK_DOWN, VK_RETURN}, {0, 0}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::vector<SeenWindow> seen = GroupMenu(step.keys);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].menu_items,
              (std::vector<std::string>{"全选\tCtrl+A", "全不选", "反选", "-", "紧凑视图"}));
    ASSERT_TRUE(PumpUntil([&] { return Boxes() == step.boxes; }));
  }
  // After every box is cleared, the file holds an empty group.
  EXPECT_EQ(Kept(), GroupSerials{});

  // The keyboard's menu key (or Shift+F10): the same menu, below the selected node.
  auto answer = AnswerInTurn(ui_thread_, {{L"#32768", [](SeenWindow& menu) {
                                             PressMenuKeys(menu.hwnd, {VK_DOWN, VK_RETURN});
                                           }}});
  // An lParam of -1 is how a context menu opened from the keyboard is signalled, so the tree
  // places the menu at the selected node and not at the cursor.
  PostMessageW(Tree(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Tree()), -1);
  Pump();
  ASSERT_EQ(answer.get().size(), 1u);
  // Down then Return picks the first item, so both boxes go from {0, 0} to {1, 1}.
  ASSERT_TRUE(PumpUntil([&] { return Boxes() == std::vector<UINT>{1, 1}; }));
}

TEST_F(KeptGroupWindowTest, CtrlAInTheTreeChecksEveryDevice) {
  Plug(1);
  Plug(2);
  OpenServed();
  // The tree reads Ctrl from the thread's keyboard state, as for a real key.
  BYTE keys[256] = {};
  ASSERT_TRUE(GetKeyboardState(keys));
  keys[VK_CONTROL] = 0x80;
  ASSERT_TRUE(SetKeyboardState(keys));
  PostMessageW(Tree(), WM_KEYDOWN, 'A', 0);
  // WM_CHAR 0x01 is the character that Ctrl+A produces, so the tree receives the same pair of
  // messages a real keypress would give.
  PostMessageW(Tree(), WM_CHAR, 0x01, 0);
  Pump();
  // Ctrl is cleared again, so later messages and later tests do not see it held.
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  ASSERT_TRUE(PumpUntil([&] { return Boxes() == std::vector<UINT>{1, 1}; }));
  EXPECT_EQ(Kept(), (GroupSerials{"ZEKSIM0001", "ZEKSIM0002"}));
}

// ---------------------------------------------------------------------------------
// The system menu.

std::vector<std::string> SystemMenuItems(HWND window) {
  // FALSE returns the window's system menu as it is now, with the program's added items, not a
  // fresh copy.
  HMENU menu = GetSystemMenu(window, FALSE);
  std::vector<std::string> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[kMenuTextCapacity] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, kMenuTextCapacity, MF_BYPOSITION);
    items.push_back(Narrow(text));
  }
  return items;
}

std::wstring GuideBesideThisExe() {
  wchar_t path[MAX_PATH] = {};
  // With a null module, GetModuleFileNameW names the running executable, so the guide is looked
  // for in the test's own folder.
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return (fs::path(path).parent_path() / L"guide.zh-CN.html").wstring();
}

class SystemMenuTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Plug(1);
    OpenServed();
    // The opener records the path and returns open_result_, so no document really opens; a test
    // sets open_result_ to false to make opening fail.
    window_->SetDocumentOpener([this](HWND, const std::wstring& path) {
      opened_.push_back(path);
      return open_result_;
    });
  }
  std::vector<std::wstring> opened_;
  bool open_result_ = true;
};

TEST_F(SystemMenuTest, EndsWithAboutAndHelp) {
  const std::vector<std::string> items = SystemMenuItems(window_->handle());
  ASSERT_GE(items.size(), 3u);
  // Only the last two items are compared, so the system's own items above them may vary.
  EXPECT_EQ(std::vector<std::string>(items.end() - 2, items.end()),
            (std::vector<std::string>{"关于", "帮助 (F1)"}));
}

TEST_F(SystemMenuTest, AboutShowsTheVersion) {
  auto answer =
      AnswerInTurn(ui_thread_, {{L"#32770", [](SeenWindow& box) { PressButton(box.hwnd, IDOK); }}});
  // SendMessageW returns only after the modal box closes, which happens when the answerer presses
  // OK; answer.get() then holds what was seen.
  SendMessageW(window_->handle(), WM_SYSCOMMAND, kSysCommandAbout, 0);
  const std::vector<SeenWindow> seen = answer.get();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, "关于");
  EXPECT_EQ(seen[0].message_text,
            std::string("ZEK 仿真蓝牙键鼠控制面板\n版本 ") + ZEK_PROJECT_VERSION);
  EXPECT_TRUE(opened_.empty());
}

TEST_F(SystemMenuTest, HelpAndF1OpenTheGuideBesideTheExe) {
  SendMessageW(window_->handle(), WM_SYSCOMMAND, kSysCommandHelp, 0);
  EXPECT_EQ(opened_, std::vector<std::wstring>{GuideBesideThisExe()});

  SetFocus(Tree());
  // F1 in the tree reaches the same opener, so the same path is recorded a second time.
  PostMessageW(Tree(), WM_KEYDOWN, VK_F1, 0);
  Pump();
  EXPECT_EQ(opened_, (std::vector<std::wstring>{GuideBesideThisExe(), GuideBesideThisExe()}));
}

TEST_F(SystemMenuTest, AGuideThatCannotBeOpenedIsNamedInABox) {
  open_result_ = false;
  auto answer =
      AnswerInTurn(ui_thread_, {{L"#32770", [](SeenWindow& box) { PressButton(box.hwnd, IDOK); }}});
  SendMessageW(window_->handle(), WM_SYSCOMMAND, kSysCommandHelp, 0);
  const std::vector<SeenWindow> seen = answer.get();
  ASSERT_EQ(seen.size(), 1u);
  // When opening fails, a box names the exact path that was tried.
  EXPECT_EQ(seen[0].message_text, "无法打开操作指南：\n" + Narrow(GuideBesideThisExe()));
}

}  // namespace
}  // namespace zek::win::apptest
