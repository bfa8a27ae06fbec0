// The compact view's menu item, in the tree's context menu and in the window's
// system menu: one place that builds it and knows its command.
#pragma once

#include <windows.h>

namespace zek::win {

// The item's command. The system menu hands commands over with their low four bits
// used by the system, so the id keeps them clear; it stays below the system's own
// SC_ ids (0xF000 and up).
inline constexpr UINT kCompactViewCommand = 0x0E10;
static_assert((kCompactViewCommand & 0xF) == 0 && kCompactViewCommand < 0xF000);

// Appends "紧凑视图", checked while the view is compact.
void AppendCompactViewItem(HMENU menu, bool compact);
// The item's check mark in a menu that has it.
void CheckCompactViewItem(HMENU menu, bool compact);

// The window's system menu gains the item after a separator.
void AddCompactViewToSystemMenu(HWND window, bool compact);

// The tree's context menu at a screen point: the group commands, then the compact
// view. The command chosen, or 0.
UINT ShowTreeMenu(HWND owner, POINT at, bool compact);

}  // namespace zek::win
