#include "platform/windows/window/view_menu.h"

#include "common/texts.h"
#include "platform/windows/window/group_menu.h"
#include "platform/windows/window/wide_text.h"

namespace zek::win {

void AppendCompactViewItem(HMENU menu, bool compact) {
  AppendMenuW(menu, MF_STRING | (compact ? MF_CHECKED : MF_UNCHECKED), kCompactViewCommand,
              Wide(texts::kMenuCompactView).c_str());
}

void CheckCompactViewItem(HMENU menu, bool compact) {
  CheckMenuItem(menu, kCompactViewCommand, MF_BYCOMMAND | (compact ? MF_CHECKED : MF_UNCHECKED));
}

void AddCompactViewToSystemMenu(HWND window, bool compact) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendCompactViewItem(menu, compact);
}

UINT ShowTreeMenu(HWND owner, POINT at, bool compact) {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return 0;
  AppendGroupMenuItems(menu);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendCompactViewItem(menu, compact);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr));
  DestroyMenu(menu);
  return chosen;
}

}  // namespace zek::win
