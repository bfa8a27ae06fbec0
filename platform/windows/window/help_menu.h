// "关于" and "帮助 (F1)" in the main window's system menu, so the panel shows its
// version and opens the operator guide without a control of its own in the layout.
// The guide is the HTML one beside the exe, as the installer and the zip put it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace zek::win {

inline constexpr wchar_t kGuideFileName[] = L"guide.zh-CN.html";

// System menu commands: below 0xF000, their low four bits zero (Windows uses them).
inline constexpr UINT kSysCommandAbout = 0x0110;
inline constexpr UINT kSysCommandHelp = 0x0120;
inline constexpr UINT kSysCommandMask = 0xFFF0;

// Appends a separator, "关于" and "帮助 (F1)" to the window's system menu.
void AppendHelpItems(HWND window);
// The version box's text (UTF-8): the window's caption, then "版本 " and the version.
std::string AboutText();
// The guide beside the exe in `exe_folder`.
std::wstring GuidePath(const std::wstring& exe_folder);

// Opens a document as Explorer would (its "open" verb); false when it could not.
using DocumentOpener = std::function<bool(HWND owner, const std::wstring& path)>;
bool OpenWithShell(HWND owner, const std::wstring& path);

}  // namespace zek::win
