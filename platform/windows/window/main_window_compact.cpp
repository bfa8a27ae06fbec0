// The device tree's compact view: one row of small pictures per device, its slots
// opened on demand; the operator's choice kept across starts. Also the tree's
// tooltips and the status bar's part for the selected
// device's serial.
#include <algorithm>

#include "platform/windows/window/main_window.h"
#include "platform/windows/window/view_menu.h"
#include "platform/windows/window/view_preference.h"
#include "platform/windows/window/wide_text.h"

namespace zek::win {
namespace {

constexpr int kStatusPanelWidth = 279;
// Room around the serial's text in its status bar part, and for the size grip.
constexpr int kSerialPartPadding = 32;
// Tooltips wrap at this width (at 96 DPI) and break at their line ends.
constexpr int kTipWidth = 400;

}  // namespace

void MainWindow::RememberViewIn(std::wstring file) {
  view_file_ = std::move(file);
  compact_ = LoadCompactView(view_file_);
}

void MainWindow::SetCompactView(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  if (!view_file_.empty()) SaveCompactView(view_file_, compact_);
  HWND hwnd = hwnd_.load();
  if (hwnd == nullptr) return;  // the window takes it up when it is created
  CheckCompactViewItem(GetSystemMenu(hwnd, FALSE), compact_);
  HWND tree = control(ControlId::Tree);
  // One repaint for the whole switch.
  SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
  ApplyTreeLook();
  ExpandForView();
  SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(tree, nullptr, TRUE);
  events_->TreeViewChanged();
  // The lead stays in view whatever moved around it.
  if (HTREEITEM selected = TreeView_GetSelection(tree)) TreeView_EnsureVisible(tree, selected);
}

void MainWindow::ApplyTreeLook() {
  HWND tree = control(ControlId::Tree);
  if (tree == nullptr) return;
  // A compact row longer than the tree is cut, its whole text in the tooltip: a
  // horizontal scroll bar would take a row's height.
  LONG_PTR style = GetWindowLongPtrW(tree, GWL_STYLE);
  style = compact_ ? (style | TVS_NOHSCROLL) : (style & ~static_cast<LONG_PTR>(TVS_NOHSCROLL));
  SetWindowLongPtrW(tree, GWL_STYLE, style);
  // The rows' height follows the pictures.
  TreeView_SetImageList(tree, compact_ ? compact_images_ : tree_images_, TVSIL_NORMAL);
  TreeView_SetIndent(tree, Px(compact_ ? kCompactTreeIndent : kFullTreeIndent));
}

void MainWindow::ExpandForView() {
  HWND tree = control(ControlId::Tree);
  HTREEITEM selected = TreeView_GetSelection(tree);
  for (HTREEITEM device = TreeView_GetRoot(tree); device != nullptr;
       device = TreeView_GetNextSibling(tree, device)) {
    // A selected slot keeps its device open, so the selection stays where it is.
    const bool holds_selection =
        selected != nullptr && TreeView_GetParent(tree, selected) == device;
    TreeView_Expand(tree, device, compact_ && !holds_selection ? TVE_COLLAPSE : TVE_EXPAND);
  }
}

void MainWindow::OnTreeInfoTip(NMTVGETINFOTIPW& tip) {
  const std::wstring text = Wide(events_->TreeNodeTip(static_cast<NodeId>(tip.lParam)));
  if (text.empty() || tip.pszText == nullptr || tip.cchTextMax <= 0) return;
  // Several lines: the tooltip breaks lines only with a width to wrap at.
  SendMessageW(TreeView_GetToolTips(control(ControlId::Tree)), TTM_SETMAXTIPWIDTH, 0,
               Px(kTipWidth));
  const std::size_t length = std::min(text.size(), static_cast<std::size_t>(tip.cchTextMax - 1));
  std::copy_n(text.c_str(), length, tip.pszText);
  tip.pszText[length] = L'\0';
}

bool MainWindow::TreeCompact() const {
  return compact_;
}

void MainWindow::SetSelectedSerialText(std::string_view text) {
  selected_serial_ = Wide(text);
  LayoutStatusParts();
}

void MainWindow::LayoutStatusParts() {
  HWND status = control(ControlId::StatusBar);
  if (status == nullptr) return;
  RECT client{};
  GetClientRect(status, &client);
  // Without a serial to show, the two parts as ever: the last runs to the right edge.
  if (selected_serial_.empty()) {
    int parts[] = {Px(kStatusPanelWidth), -1};
    SendMessageW(status, SB_SETPARTS, std::size(parts), reinterpret_cast<LPARAM>(parts));
    return;
  }
  HDC dc = GetDC(status);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(status, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, selected_serial_.c_str(), static_cast<int>(selected_serial_.size()),
                        &size);
  SelectObject(dc, old);
  ReleaseDC(status, dc);
  const int first = Px(kStatusPanelWidth);
  const int second = std::max<int>(first, client.right - size.cx - Px(kSerialPartPadding));
  int parts[] = {first, second, -1};
  SendMessageW(status, SB_SETPARTS, std::size(parts), reinterpret_cast<LPARAM>(parts));
  constexpr WPARAM kSerialPanel = 2;
  SendMessageW(status, SB_SETTEXTW, kSerialPanel,
               reinterpret_cast<LPARAM>(selected_serial_.c_str()));
}

}  // namespace zek::win
