// The main window's menus beyond the specified device menu: the tree's menu (the
// group commands and the compact view) with Ctrl+A, and in the system menu the
// compact view, "关于" and "帮助 (F1)".
#include <windowsx.h>

#include "common/texts.h"
#include "platform/windows/io/panel_data_folder.h"
#include "platform/windows/window/group_menu.h"
#include "platform/windows/window/guard.h"
#include "platform/windows/window/main_window.h"
#include "platform/windows/window/view_menu.h"
#include "platform/windows/window/wide_text.h"

namespace zek::win {
namespace {

// WM_CONTEXTMENU's position when the keyboard asked for the menu.
constexpr LPARAM kMenuFromKeyboard = -1;

}  // namespace

bool MainWindow::OnTreeMenuMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND tree = control(ControlId::Tree);
  if (IsCheckAllKey(message, wparam)) {
    if (message == WM_KEYDOWN) events_->GroupCommandChosen(GroupCommand::CheckAll);
    return true;
  }
  POINT at{};
  if (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK) {
    // Over a node the device menu has had its turn (or a slot opens none).
    TVHITTESTINFO hit{};
    hit.pt = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    if (TreeView_HitTest(tree, &hit) != nullptr) return false;
    at = hit.pt;
    ClientToScreen(tree, &at);
  } else if (message == WM_CONTEXTMENU && lparam == kMenuFromKeyboard) {
    // Below the selected node, or at the tree's corner without one.
    RECT item{};
    HTREEITEM selected = TreeView_GetSelection(tree);
    if (selected != nullptr && TreeView_GetItemRect(tree, selected, &item, TRUE)) {
      at = {item.left, item.bottom};
    }
    ClientToScreen(tree, &at);
  } else {
    return false;
  }
  const UINT chosen = ShowTreeMenu(handle(), at, compact_);
  if (chosen == kCompactViewCommand) {
    SetCompactView(!compact_);
  } else if (const std::optional<GroupCommand> command = GroupCommandOfMenuId(chosen)) {
    events_->GroupCommandChosen(*command);
  }
  return true;
}

bool MainWindow::OnSystemCommand(WPARAM command) {
  switch (command & kSysCommandMask) {
    case kSysCommandAbout:
      ShowAbout();
      return true;
    case kSysCommandHelp:
      OpenGuide();
      return true;
    case kCompactViewCommand:
      SetCompactView(!compact_);
      return true;
    default:
      return false;
  }
}

void MainWindow::ShowAbout() {
  ShowMessage(texts::kSystemMenuAbout, AboutText(), BoxIcon::Information);
}

void MainWindow::OpenGuide() {
  GuardedCall(handle(), [this] {
    const std::wstring path = GuidePath(ExeFolder());
    if (open_document_(handle(), path)) return;
    std::string text(texts::kGuideNotOpened);
    text += Narrow(path);
    ShowMessage(texts::kAppTitle, text, BoxIcon::Warning);
  });
}

}  // namespace zek::win
