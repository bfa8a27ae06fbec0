// The group commands of the tree's menu: "全选", "全不选" and "反选". The menu opens
// where the device menu does not: a right click on the tree's empty area, and the
// keyboard's menu key (or Shift+F10) in the tree. Ctrl+A in the tree checks every
// device too.
#pragma once

#include <windows.h>

#include <optional>

#include "ui/panel_events.h"

namespace zek::win {

// Adds the group commands to `menu`, after what it holds.
void AppendGroupMenuItems(HMENU menu);
// The command of a menu item id; nullopt for an id that is not one.
std::optional<GroupCommand> GroupCommandOfMenuId(UINT id);
// Ctrl+A: the key message that checks every device.
bool IsCheckAllKey(UINT message, WPARAM key);

}  // namespace zek::win
