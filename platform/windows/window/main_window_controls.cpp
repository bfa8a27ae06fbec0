// The main window's controls as the behaviour sets and reads them.
#include "platform/windows/window/main_window.h"

#include <windowsx.h>

#include "platform/windows/window/guard.h"
#include "platform/windows/window/switch_button.h"
#include "platform/windows/window/wide_text.h"

namespace zek::win {

// Before Create, and after WM_NCDESTROY, the box's owner is null.
void MainWindow::ShowMessage(std::string_view caption, std::string_view text, BoxIcon icon) {
  ShowBox(hwnd_.load(), caption, text, icon);
}

void MainWindow::SetOuterSize(int width, int height) {
  // The size comes in unscaled units; Px scales it to the window's DPI, and FitWithin then keeps
  // it inside the monitor's work area.
  const PixelSize size = FitWithin({Px(width), Px(height)}, WorkAreaSize());
  // SWP_NOMOVE keeps the window's position. WM_GETMINMAXINFO still clamps the new size to the
  // minimum.
  SetWindowPos(hwnd_.load(), nullptr, 0, 0, size.width, size.height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::SetMediaKeyCaption(int index, std::string_view caption) {
  // An index outside 0 to kMediaButtonCount − 1 is ignored.
  if (index < 0 || index >= kMediaButtonCount) return;
  SetWindowTextW(control(MediaButtonId(index)), Wide(caption).c_str());
}

HWND MainWindow::SwitchHandle(Switch which) const {
  // Any value other than Script maps to the direct switch.
  return control(which == Switch::Script ? ControlId::ScriptSwitch : ControlId::DirectSwitch);
}

HWND MainWindow::CheckBoxHandle(CheckBox which) const {
  switch (which) {
    case CheckBox::Keyboard:
      return control(ControlId::KeyboardCheck);
    case CheckBox::Mouse:
      return control(ControlId::MouseCheck);
    case CheckBox::Touch:
      return control(ControlId::TouchCheck);
  }
  // A value outside the three cases gives nullptr.
  return nullptr;
}

bool MainWindow::SwitchOn(Switch which) const {
  // The switches keep their state here rather than in their controls; SetSwitchOn is the only
  // place it changes.
  return switch_on_[static_cast<int>(which)];
}

void MainWindow::SetSwitchOn(Switch which, bool on) {
  switch_on_[static_cast<int>(which)] = on;
  // The invalidation makes the switch repaint with the new state.
  InvalidateRect(SwitchHandle(which), nullptr, TRUE);
}

bool MainWindow::Checked(CheckBox which) const {
  return Button_GetCheck(CheckBoxHandle(which)) == BST_CHECKED;
}

void MainWindow::SetChecked(CheckBox which, bool checked) {
  Button_SetCheck(CheckBoxHandle(which), checked ? BST_CHECKED : BST_UNCHECKED);
}

void MainWindow::SetCheckBoxEnabled(CheckBox which, bool enabled) {
  EnableWindow(CheckBoxHandle(which), enabled);
}

void MainWindow::SetHintVisible(bool visible) {
  // SW_SHOWNA shows the hint without activating it, so focus stays where it is.
  ShowWindow(control(ControlId::HintPanel), visible ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::SetHintText(std::string_view text) {
  SetWindowTextW(control(ControlId::HintPanel), Wide(text).c_str());
}

void MainWindow::SetStatusText(std::string_view text) {
  // The status bar's parts are the group count (0), this text (1) and, when a serial is selected,
  // the serial (2).
  constexpr WPARAM kTouchPanel = 1;
  SendMessageW(control(ControlId::StatusBar), SB_SETTEXTW, kTouchPanel,
               reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

void MainWindow::SetGroupCountText(std::string_view text) {
  constexpr WPARAM kGroupPanel = 0;
  SendMessageW(control(ControlId::StatusBar), SB_SETTEXTW, kGroupPanel,
               reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

void MainWindow::SetLoopCountText(std::string_view text) {
  SetWindowTextW(control(ControlId::LoopLabel), Wide(text).c_str());
}

void MainWindow::ClearScriptList() {
  ListView_DeleteAllItems(control(ControlId::ScriptList));
  // The note column is resized again, since clearing the list can remove the vertical scroll bar.
  UpdateNoteColumnWidth();
}

void MainWindow::AddScriptListRow(const ScriptListRow& row) {
  HWND list = control(ControlId::ScriptList);
  const int index = ListView_GetItemCount(list);
  std::wstring first = Wide(row[0]);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = first.data();
  // The first column goes in with the insert and the other columns are set afterwards; a failed
  // insert (−1) drops the row.
  const int inserted = ListView_InsertItem(list, &item);
  if (inserted < 0) return;
  for (std::size_t column = 1; column < row.size(); ++column) {
    std::wstring text = Wide(row[column]);
    ListView_SetItemText(list, inserted, static_cast<int>(column), text.data());
  }
  // The vertical scroll bar appears with the first row that does not fit.
  if (index == ListView_GetCountPerPage(list)) UpdateNoteColumnWidth();
}

void MainWindow::SetDownloadEnabled(bool enabled) {
  EnableWindow(control(ControlId::DownloadButton), enabled);
}

bool MainWindow::DownloadEnabled() const {
  // IsWindowEnabled returns a BOOL, which is compared with 0 here.
  return IsWindowEnabled(control(ControlId::DownloadButton)) != 0;
}

}  // namespace zek::win
