#include "platform/windows/window/group_menu.h"

#include <array>

#include "common/texts.h"
#include "platform/windows/window/wide_text.h"

namespace zek::win {
namespace {

// Menu ids of the group commands, away from the controls' ids.
constexpr UINT kGroupMenuFirstId = 0x7100;
constexpr std::array<GroupCommand, 3> kCommands = {GroupCommand::CheckAll, GroupCommand::UncheckAll,
                                                   GroupCommand::Invert};
// The control character that Ctrl+A types.
constexpr WPARAM kCtrlAChar = 0x01;

std::wstring ItemText(GroupCommand command) {
  switch (command) {
    case GroupCommand::CheckAll: {
      std::string text(texts::kGroupCheckAll);
      text += texts::kGroupCheckAllShortcut;
      return Wide(text);
    }
    case GroupCommand::UncheckAll:
      return Wide(texts::kGroupUncheckAll);
    case GroupCommand::Invert:
      return Wide(texts::kGroupInvert);
  }
  return {};
}

}  // namespace

void AppendGroupMenuItems(HMENU menu) {
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    AppendMenuW(menu, MF_STRING, kGroupMenuFirstId + i, ItemText(kCommands[i]).c_str());
  }
}

std::optional<GroupCommand> GroupCommandOfMenuId(UINT id) {
  if (id < kGroupMenuFirstId || id >= kGroupMenuFirstId + kCommands.size()) return std::nullopt;
  return kCommands[id - kGroupMenuFirstId];
}

bool IsCheckAllKey(UINT message, WPARAM key) {
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return false;
  // The character Ctrl+A types too, or the tree would search for it and beep.
  return (message == WM_KEYDOWN && key == 'A') || (message == WM_CHAR && key == kCtrlAChar);
}

}  // namespace zek::win
