// The operator's input to the main window: the controls' commands, clicks on the
// tree, and the keyboard navigation between the controls.
#include "platform/windows/window/main_window.h"

#include <windowsx.h>

#include "platform/windows/window/switch_button.h"

namespace zek::win {
namespace {

// What TreeView_GetCheckState gives for a node without a box (state image 0).
constexpr UINT kNoCheckBox = static_cast<UINT>(-1);

}  // namespace

// Handles child-control notifications: it returns true with `result` set for messages it answers,
// and false for everything else.
bool MainWindow::HandleControlMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      if (lparam == 0) return false;  // menus and accelerators: none of ours
      // The control id is in the low word of `wparam` and the notification code in the high word.
      OnCommand(static_cast<ControlId>(LOWORD(wparam)), HIWORD(wparam));
      result = 0;
      return true;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      const auto id = static_cast<ControlId>(item.CtlID);
      // The two switches are the only items drawn here; any other owner-drawn control gets false.
      if (id != ControlId::ScriptSwitch && id != ControlId::DirectSwitch) return false;
      // `switch_on_` holds the script switch at index 0 and the direct switch at index 1.
      DrawSwitch(item, switch_on_[id == ControlId::ScriptSwitch ? 0 : 1], dpi_);
      // TRUE reports that the item has been drawn.
      result = TRUE;
      return true;
    }
    default:
      return false;
  }
}

// Turns a control notification into one `events_` call. Only BN_CLICKED counts, except on the
// switches; other codes from the same controls are dropped.
void MainWindow::OnCommand(ControlId id, UINT code) {
  const bool clicked = code == BN_CLICKED;
  switch (id) {
    case ControlId::ScriptSwitch:
    case ControlId::DirectSwitch: {
      // A quick second click on a switch comes as BN_DOUBLECLICKED instead of BN_CLICKED.
      // Accepting both makes every click flip it.
      if (!clicked && code != BN_DOUBLECLICKED) return;
      const Switch which = id == ControlId::ScriptSwitch ? Switch::Script : Switch::Direct;
      // The stored state is flipped before the repaint and before the event, so both see the new
      // value.
      switch_on_[static_cast<int>(which)] = !switch_on_[static_cast<int>(which)];
      // Invalidating brings a WM_DRAWITEM, where DrawSwitch paints from the flipped state.
      InvalidateRect(SwitchHandle(which), nullptr, TRUE);
      events_->SwitchClicked(which);
      return;
    }
    case ControlId::KeyboardCheck:
      if (clicked) events_->CheckBoxClicked(CheckBox::Keyboard);
      return;
    case ControlId::MouseCheck:
      if (clicked) events_->CheckBoxClicked(CheckBox::Mouse);
      return;
    case ControlId::TouchCheck:
      if (clicked) events_->CheckBoxClicked(CheckBox::Touch);
      return;
    case ControlId::OpenButton:
      if (clicked) events_->OpenFileClicked();
      return;
    case ControlId::DownloadButton:
      if (clicked) events_->DownloadClicked();
      return;
    case ControlId::EraseButton:
      if (clicked) events_->EraseScriptClicked();
      return;
    default: {
      // Media buttons are matched by their offset from MediaButtonFirst: MediaButtonFirst+2 gives
      // index 2. A negative offset, or one of kMediaButtonCount or more, is ignored.
      const int index = static_cast<int>(id) - static_cast<int>(ControlId::MediaButtonFirst);
      if (clicked && index >= 0 && index < kMediaButtonCount) events_->MediaKeyClicked(index);
      return;
    }
  }
}

// Returns true only for a click on a node's check box. Reading the state is deferred through a
// posted message, so it happens after this click message has been handled.
bool MainWindow::OnTreeCheckClick(LPARAM lparam) {
  TVHITTESTINFO hit{};
  hit.pt = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  TreeView_HitTest(control(ControlId::Tree), &hit);
  // Clicks on the text, the picture or empty space return false.
  if (hit.hItem == nullptr || (hit.flags & TVHT_ONITEMSTATEICON) == 0) return false;
  // The node id travels in `wparam` to the handler that calls OnTreeCheckFlipped.
  PostMessageW(handle(), kTreeCheckMessage, static_cast<WPARAM>(NodeOfItem(hit.hItem)), 0);
  return true;
}

void MainWindow::OnTreeCheckFlipped(NodeId node) {
  HTREEITEM item = TreeItem(node);
  // The node may have been deleted before the posted message arrives.
  if (item == nullptr) return;
  // A slot node has no box: its state image stays none.
  const UINT checked = TreeView_GetCheckState(control(ControlId::Tree), item);
  if (checked == kNoCheckBox) return;
  // A check state of 1 means checked and 0 unchecked.
  events_->TreeNodeChecked(node, checked == 1);
}

void MainWindow::OnTreeButtonDown(UINT message, LPARAM lparam) {
  // Left is the default; it covers WM_LBUTTONDOWN, WM_LBUTTONDBLCLK and any other message.
  MouseButton button = MouseButton::Left;
  if (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK) button = MouseButton::Right;
  if (message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK) button = MouseButton::Middle;
  HWND tree = control(ControlId::Tree);
  TVHITTESTINFO hit{};
  hit.pt = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  TreeView_HitTest(tree, &hit);
  POINT screen = hit.pt;
  ClientToScreen(tree, &screen);
  // Over empty space `hItem` is null, and NodeOfItem then gives kNoNode. The point is sent in
  // screen coordinates.
  events_->TreeMouseDown(button, NodeOfItem(hit.hItem), {screen.x, screen.y});
}

// ---------------------------------------------------------------------------------
// Keyboard navigation. The pages are inside the tab control, where the dialog
// manager's navigation would not find them, so the window keeps its own tab order.

bool MainWindow::PreTranslateMessage(const MSG& message) {
  // Returns true when it consumed the key. It only takes Tab and F1 key-downs aimed at this window
  // or one of its descendants.
  HWND hwnd = hwnd_.load();
  if (hwnd == nullptr || message.message != WM_KEYDOWN) return false;
  if (message.wParam != VK_TAB && message.wParam != VK_F1) return false;
  if (message.hwnd != hwnd && !IsChild(hwnd, message.hwnd)) return false;
  if (message.wParam == VK_F1) {
    OpenGuide();
    return true;
  }
  // GetKeyState is negative while the key is held down.
  const bool backwards = GetKeyState(VK_SHIFT) < 0;
  if (GetKeyState(VK_CONTROL) < 0) {
    const int count = static_cast<int>(pages_.size());
    const int current = TabCtrl_GetCurSel(control(ControlId::Pages));
    // Ctrl+Tab cycles the pages. With 2 pages, forward from 1 gives (1+1)%2=0, and backward from 0
    // adds count-1 to give (0+1)%2=1.
    ShowPage((current + (backwards ? count - 1 : 1)) % count);
    return true;
  }
  MoveFocus(backwards);
  return true;
}

// Moves focus through `tab_stops_`, which is in creation order, wrapping around. It skips hidden
// and disabled stops; if none qualifies, focus stays where it is.
void MainWindow::MoveFocus(bool backwards) {
  const int count = static_cast<int>(tab_stops_.size());
  if (count == 0) return;
  HWND focus = GetFocus();
  int current = -1;
  for (int i = 0; i < count; ++i) {
    HWND stop = tab_stops_[static_cast<std::size_t>(i)];
    // A stop also counts as current when focus is inside one of its children; the last match wins.
    if (focus == stop || IsChild(stop, focus)) current = i;
  }
  for (int step = 1; step <= count; ++step) {
    // With 5 stops and current 3, going forward tries 4, then (3+2+5)%5=0; going backward tries
    // (3+4+5)%5=2 first. With no current stop, forward starts at stop 0 and backward at the last
    // stop.
    const int next = ((current < 0 ? (backwards ? 0 : -1) : current) +
                      (backwards ? count - step : step) + count) %
                     count;
    HWND candidate = tab_stops_[static_cast<std::size_t>(next)];
    if (IsWindowVisible(candidate) && IsWindowEnabled(candidate)) {
      SetFocus(candidate);
      return;
    }
  }
}

}  // namespace zek::win
