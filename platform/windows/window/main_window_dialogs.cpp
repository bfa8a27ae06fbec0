// The main window's modal dialogs: input queries, the open dialog, the device menu.
#include "platform/windows/window/main_window.h"

#include <commdlg.h>

#include <algorithm>

#include "common/texts.h"
#include "platform/windows/window/input_query.h"
#include "platform/windows/window/wide_text.h"

namespace zek::win {
namespace {

constexpr std::size_t kOpenPathCapacity = 32768;

// The device menu, top to bottom. An entry without a caption is a separator.
struct MenuEntry {
  PopupItem item;
  std::string_view caption;
  bool visible;
};
const MenuEntry kDeviceMenu[] = {
    {PopupItem::AutoScript, texts::kActionAutoScript, true},        // popMenuAutoScript
    {PopupItem::None, {}, true},                                    // N27
    {PopupItem::SetBleName, texts::kActionSetBleName, true},        // N28
    {PopupItem::SetBleVidPid, texts::kActionSetBleVidPid, true},    // VIDPID1
    {PopupItem::SetBlePassKey, texts::kActionSetBlePassKey, true},  // N29
    {PopupItem::SetMoveStep, texts::kActionSetMoveStep, false},     // popMenuSetStep, never shown
    {PopupItem::None, {}, true},                                    // N1
    {PopupItem::Reset, texts::kActionReset, true},                  // N2
};

// Menu command of an item; 0 is what TrackPopupMenu returns when nothing is chosen.
UINT MenuCommand(PopupItem item) {
  return static_cast<UINT>(item);
}

PopupItem MenuItemOfCommand(UINT command) {
  for (const MenuEntry& entry : kDeviceMenu) {
    if (entry.item != PopupItem::None && MenuCommand(entry.item) == command) return entry.item;
  }
  return PopupItem::None;
}

}  // namespace

std::optional<std::vector<std::string>> MainWindow::InputQuery(
    std::string_view title, std::span<const std::string_view> prompts,
    std::span<const std::string> initial_texts) {
  // Held while the dialog is open: a DPI change meanwhile must not delete it.
  const SharedFont font = main_font_;
  return RunInputQuery(hwnd_.load(), font.get(), title, prompts, initial_texts);
}

std::optional<std::string> MainWindow::ChooseScriptFile() {
  // "name|pattern" becomes the double-null-terminated list the dialog takes.
  std::wstring filter = Wide(texts::kOpenDialogFilter);
  std::replace(filter.begin(), filter.end(), L'|', L'\0');
  filter.push_back(L'\0');
  std::wstring path(kOpenPathCapacity, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = hwnd_.load();
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.Flags =
      OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  if (!GetOpenFileNameW(&dialog)) return std::nullopt;
  path.resize(wcslen(path.c_str()));
  return Narrow(path);
}

PopupItem MainWindow::ShowDevicePopup(ScreenPoint at, bool auto_script_checked) {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return PopupItem::None;
  for (const MenuEntry& entry : kDeviceMenu) {
    if (!entry.visible) continue;  // a hidden item is simply not in the menu
    if (entry.caption.empty()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = MF_STRING;
    if (entry.item == PopupItem::AutoScript && auto_script_checked) flags |= MF_CHECKED;
    AppendMenuW(menu, flags, MenuCommand(entry.item), Wide(entry.caption).c_str());
  }
  HWND hwnd = hwnd_.load();
  // Without the foreground the menu would not close on a click elsewhere.
  SetForegroundWindow(hwnd);
  const UINT command = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.x,
                     at.y, 0, hwnd, nullptr));
  PostMessageW(hwnd, WM_NULL, 0, 0);
  DestroyMenu(menu);
  return MenuItemOfCommand(command);
}

}  // namespace zek::win
