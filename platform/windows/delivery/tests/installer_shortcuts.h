// The Start-menu folder an install makes, checked the same way after a fresh
// install and after an upgrade.
#pragma once

#include <filesystem>

namespace zek::win::testing {

// The names that follow the installer's language: the Start-menu folder, the
// panel's shortcut and the Apps entry (one name), the examples' shortcut.
struct MenuNames {
  const wchar_t* name;
  const wchar_t* examples_link;
};
inline constexpr MenuNames kEnglishMenu = {L"ZEK panel", L"Examples.lnk"};
inline constexpr MenuNames kChineseMenu = {L"ZEK 仿真蓝牙键鼠控制面板", L"示例脚本.lnk"};

// `menu` holds exactly the panel's, both guides', the examples' and the zek-tool
// prompt's shortcuts, named in the language of `names`, each leading to an
// existing file of the install `folder`; the examples' and the prompt's start
// the panel with its command for them.
void ExpectShortcuts(const std::filesystem::path& menu, const std::filesystem::path& folder,
                     const MenuNames& names = kEnglishMenu);

}  // namespace zek::win::testing
