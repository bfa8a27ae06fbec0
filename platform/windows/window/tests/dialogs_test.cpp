// The modal dialogs of the window, answered by a helper thread that finds each
// dialog and presses its buttons: message boxes, input queries, the open dialog
// and the device menu.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "common/texts.h"
#include "platform/windows/window/tests/window_test_support.h"
#include "platform/windows/window/wide_text.h"

namespace zek::win::testing {
namespace {

// Controls of the system's open dialog.
constexpr int kFileTypeCombo = 0x470;     // cmb1
constexpr int kReadOnlyCheckBox = 0x410;  // chx1
constexpr int kFileNameCombo = 0x47C;     // cmb13

class DialogsTest : public ::testing::Test, public WindowFixture {
 protected:
  DWORD ui_thread = GetCurrentThreadId();
};

TEST_F(DialogsTest, MessageBoxesShowCaptionTextAndIconOwnedByTheWindow) {
  struct Case {
    BoxIcon icon;
    const wchar_t* system_icon;
  };
  const Case cases[] = {
      {BoxIcon::Information, IDI_INFORMATION},
      {BoxIcon::Warning, IDI_WARNING},
      {BoxIcon::Error, IDI_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.icon));
    auto answer =
        AnswerWindow(ui_thread, L"#32770", [](SeenWindow& box) { PressButton(box.hwnd, IDOK); });
    window->ShowMessage(texts::kCaptionSettings, texts::kBleNameRestored, c.icon);
    const SeenWindow box = answer.get();
    EXPECT_EQ(box.caption, "设置");
    EXPECT_EQ(box.message_text, "已还原默认名称。");
    EXPECT_EQ(box.icon, LoadIconW(nullptr, c.system_icon));
    EXPECT_EQ(box.owner, hwnd());
    EXPECT_EQ(box.buttons.size(), 1u);  // OK only
  }
}

TEST_F(DialogsTest, InputQueryShowsPromptsAndInitialTextsAndReturnsTheEditedTexts) {
  auto answer = AnswerWindow(ui_thread, L"#32770", [](SeenWindow& dialog) {
    SetEditTexts(dialog.hwnd, {"1234", "  5678 "});
    PressButton(dialog.hwnd, IDOK);
  });
  const std::string_view prompts[] = {texts::kVidPrompt, texts::kPidPrompt};
  const std::string initial[] = {"6790", "8199"};
  const auto result = window->InputQuery(texts::kVidPidTitle, prompts, initial);
  const SeenWindow dialog = answer.get();

  EXPECT_EQ(dialog.caption, "设置蓝牙设备ID (0~65535)");
  EXPECT_EQ(dialog.statics, (std::vector<std::string>{"vid: ", "pid: "}));
  EXPECT_EQ(dialog.edits, (std::vector<std::string>{"6790", "8199"}));
  EXPECT_EQ(dialog.buttons, (std::vector<std::string>{"确定", "取消"}));
  EXPECT_EQ(dialog.owner, hwnd());
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, (std::vector<std::string>{"1234", "  5678 "}));  // as typed
}

// The window moves to a monitor of another DPI while a query is open: it takes new
// fonts, and the font the query's controls use lives until the query has gone.
TEST_F(DialogsTest, ADpiChangeWhileAQueryIsOpenKeepsTheQuerysFontUntilItCloses) {
  HFONT window_font_before =
      reinterpret_cast<HFONT>(SendMessageW(Control(ControlId::Tree), WM_GETFONT, 0, 0));
  HFONT query_font = nullptr;
  DWORD query_font_type_after_change = 0;
  auto answer = AnswerWindow(ui_thread, L"#32770", [&](SeenWindow& dialog) {
    HWND edit = FindWindowExW(dialog.hwnd, nullptr, L"EDIT", nullptr);
    query_font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
    RECT suggested{};
    GetWindowRect(hwnd(), &suggested);
    constexpr WORD kNewDpi = 144;
    SendMessageW(hwnd(), WM_DPICHANGED, MAKEWPARAM(kNewDpi, kNewDpi),
                 reinterpret_cast<LPARAM>(&suggested));
    query_font_type_after_change = GetObjectType(query_font);
    PressButton(dialog.hwnd, IDCANCEL);
  });
  const std::string_view prompts[] = {texts::kBleNamePrompt};
  const std::string initial[] = {"ZEK"};
  EXPECT_FALSE(window->InputQuery(texts::kBleNameTitle, prompts, initial).has_value());
  answer.get();

  EXPECT_EQ(window->dpi(), 144);
  EXPECT_NE(reinterpret_cast<HFONT>(SendMessageW(Control(ControlId::Tree), WM_GETFONT, 0, 0)),
            window_font_before);
  ASSERT_EQ(query_font, window_font_before);  // the query was built with the window's font
  EXPECT_EQ(query_font_type_after_change, static_cast<DWORD>(OBJ_FONT));
  EXPECT_EQ(GetObjectType(query_font), 0u) << "deleted once the query has gone";
}

TEST_F(DialogsTest, InputQueryCancelledGivesNothing) {
  auto answer = AnswerWindow(ui_thread, L"#32770", [](SeenWindow& dialog) {
    SetEditTexts(dialog.hwnd, {"新名称"});
    PressButton(dialog.hwnd, IDCANCEL);
  });
  const std::string_view prompts[] = {texts::kBleNamePrompt};
  const std::string initial[] = {"ZEK"};
  EXPECT_FALSE(window->InputQuery(texts::kBleNameTitle, prompts, initial).has_value());
  const SeenWindow dialog = answer.get();
  EXPECT_EQ(dialog.statics, (std::vector<std::string>{"输入新的名称"}));
  EXPECT_EQ(dialog.edits, (std::vector<std::string>{"ZEK"}));
}

class OpenDialogTest : public DialogsTest {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    wchar_t long_temp[MAX_PATH] = {};
    GetLongPathNameW(temp, long_temp, MAX_PATH);
    directory = long_temp;
    existing = directory + L"zek-window-test-脚本.txt";
    std::ofstream(existing.c_str()) << "KEY 4\n";
  }
  void TearDown() override { DeleteFileW(existing.c_str()); }

  std::wstring directory;
  std::wstring existing;
};

TEST_F(OpenDialogTest, ChoosesAnExistingTextFile) {
  struct Seen {
    std::string file_type;
    bool read_only_visible = true;
  } seen;
  auto answer = AnswerWindow(ui_thread, L"#32770", [&](SeenWindow& dialog) {
    seen.file_type = WindowTextUtf8(GetDlgItem(dialog.hwnd, kFileTypeCombo));
    HWND read_only = GetDlgItem(dialog.hwnd, kReadOnlyCheckBox);
    seen.read_only_visible = read_only != nullptr && IsWindowVisible(read_only);
    SetWindowTextW(GetDlgItem(dialog.hwnd, kFileNameCombo), existing.c_str());
    PressButton(dialog.hwnd, IDOK);
  });
  const std::optional<std::string> chosen = window->ChooseScriptFile();
  const SeenWindow dialog = answer.get();

  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(_wcsicmp(Wide(*chosen).c_str(), existing.c_str()), 0) << *chosen;
  EXPECT_NE(seen.file_type.find("文本文件"), std::string::npos) << seen.file_type;
  EXPECT_FALSE(seen.read_only_visible);
  EXPECT_TRUE(dialog.style & WS_THICKFRAME);  // resizable
  EXPECT_EQ(dialog.owner, hwnd());
}

TEST_F(OpenDialogTest, RefusesAFileThatDoesNotExist) {
  bool refused = false;
  auto answer = AnswerWindow(ui_thread, L"#32770", [&](SeenWindow& dialog) {
    const std::wstring missing = directory + L"zek-no-such-script.txt";
    SetWindowTextW(GetDlgItem(dialog.hwnd, kFileNameCombo), missing.c_str());
    PressButton(dialog.hwnd, IDOK);
    // The dialog stays and says so in a box of its own.
    if (HWND box =
            WaitForWindow(GetWindowThreadProcessId(dialog.hwnd, nullptr), L"#32770", dialog.hwnd)) {
      refused = true;
      PressButton(box, IDOK);
    }
    PressButton(dialog.hwnd, IDCANCEL);
  });
  EXPECT_FALSE(window->ChooseScriptFile().has_value());
  answer.get();
  EXPECT_TRUE(refused);
}

// The device menu, as the operator sees it: the hidden item is absent.
const std::vector<std::string> kMenuItems = {
    "上电自动运行脚本", "-", "设置蓝牙设备名称", "设置蓝牙设备VIDPID",
    "设置蓝牙配对密码", "-", "复位重启"};

TEST_F(DialogsTest, DeviceMenuOffersItsItemsAndReturnsTheChosenOne) {
  struct Case {
    int downs;  // arrow-down presses; the menu skips separators
    bool checked;
    PopupItem expected;
  };
  const Case cases[] = {
      {1, true, PopupItem::AutoScript},    {2, false, PopupItem::SetBleName},
      {3, false, PopupItem::SetBleVidPid}, {4, true, PopupItem::SetBlePassKey},
      {5, false, PopupItem::Reset},        {0, false, PopupItem::None},  // Escape
  };
  RECT window_rect{};
  GetWindowRect(hwnd(), &window_rect);
  const ScreenPoint at{window_rect.left + 100, window_rect.top + 120};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.expected));
    auto answer = AnswerWindow(ui_thread, L"#32768", [&](SeenWindow& menu) {
      std::vector<WPARAM> keys(static_cast<std::size_t>(c.downs), VK_DOWN);
      keys.push_back(c.downs == 0 ? VK_ESCAPE : VK_RETURN);
      PressMenuKeys(menu.hwnd, keys);
    });
    const PopupItem chosen = window->ShowDevicePopup(at, c.checked);
    const SeenWindow menu = answer.get();
    EXPECT_EQ(chosen, c.expected);
    EXPECT_EQ(menu.menu_items, kMenuItems);
    ASSERT_FALSE(menu.menu_checked.empty());
    EXPECT_EQ(menu.menu_checked[0], c.checked);
    EXPECT_EQ(menu.rect.left, at.x);  // opens at the given point
    EXPECT_EQ(menu.rect.top, at.y);
  }
}

TEST_F(DialogsTest, RightClickOnADeviceNodeCanOpenTheMenuWhereClicked) {
  const NodeId device = window->AddTreeNode(kNoNode, "ZEK-0001");
  PopupItem chosen = PopupItem::None;
  events.on_tree_mouse_down = [&](const TreeDown& down) {
    if (down.button == MouseButton::Right && down.hit == device) {
      chosen = window->ShowDevicePopup(down.at, false);
    }
  };
  auto answer = AnswerWindow(ui_thread, L"#32768", [](SeenWindow& menu) {
    PressMenuKeys(menu.hwnd, {VK_UP, VK_RETURN});  // from the bottom: 复位重启
  });
  HWND tree = Control(ControlId::Tree);
  RECT item{};
  TreeView_GetItemRect(tree, TreeView_GetRoot(tree), &item, TRUE);
  POINT click{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  PostClick(tree, click, /*right=*/true);
  PumpMessages(*window);
  const SeenWindow menu = answer.get();
  EXPECT_EQ(chosen, PopupItem::Reset);
  ClientToScreen(tree, &click);
  EXPECT_EQ(menu.rect.left, click.x);
  EXPECT_EQ(menu.rect.top, click.y);
}

}  // namespace
}  // namespace zek::win::testing
